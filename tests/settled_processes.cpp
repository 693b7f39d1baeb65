// SPDX-License-Identifier: MIT
#include "settled_processes.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace length_converter {
namespace {

// The processes of session `session`, in order, from /proc; whether any of
// them is running or waiting for the disk goes into `busy`. nullopt when
// /proc cannot be read.
std::optional<ProcessTimes> session_processes(pid_t session, bool& busy) {
  DIR* const proc = opendir("/proc");
  if (proc == nullptr) return std::nullopt;
  ProcessTimes processes;
  busy = false;
  while (const dirent* const entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    std::ifstream stat_file(std::string("/proc/") + entry->d_name + "/stat");
    std::string stat;
    if (!std::getline(stat_file, stat)) continue;  // ended meanwhile
    // pid (comm) state ppid pgrp session ... utime stime: the name may hold
    // spaces and parentheses, the fields after its last ")" do not.
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) continue;
    std::istringstream fields(stat.substr(name_end + 1));
    char state = '?';
    long parent = 0, group = 0, its_session = 0;
    fields >> state >> parent >> group >> its_session;
    if (its_session != session) continue;
    std::string skipped;
    for (int field = 7; field <= 13; ++field) fields >> skipped;
    unsigned long long user = 0, system = 0;
    fields >> user >> system;
    processes.emplace_back(static_cast<pid_t>(pid), user + system);
    if (state == 'R' || state == 'D') busy = true;
  }
  closedir(proc);
  std::sort(processes.begin(), processes.end());
  return processes;
}

}  // namespace

bool SettledProcesses::settled() {
  bool busy = false;
  auto processes = session_processes(session_, busy);
  if (!processes) return false;
  const bool alike = !busy && previous_ == processes;
  previous_ = busy ? std::nullopt : std::move(processes);
  return alike;
}

}  // namespace length_converter
