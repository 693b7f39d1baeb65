// SPDX-License-Identifier: MIT
#include "descriptor_io.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace length_converter {
namespace {

#if defined(_WIN32)
// There is no poll in this branch, so the events are placeholders that let both callers stay the
// same on every system.
constexpr short kReadable = 0;
constexpr short kWritable = 0;
#else
constexpr short kReadable = POLLIN;
constexpr short kWritable = POLLOUT;
#endif

// Makes `call()` until it does not fail with EINTR; where the descriptor is
// not ready (EAGAIN), first waits with poll for `events`. Returns what the
// last call returned; -1 when the wait itself fails.
template <typename Call>
long call_until_done(int descriptor, short events, Call call) {
  // Each turn makes the call afresh; the loop is left by a result of 0 or more, by an error other
  // than the ones handled here, or by a failed wait.
  for (;;) {
    const long result = call();
    // 0 is returned too: for a read it means the end of input and must not be tried again.
    if (result >= 0) return result;
#if defined(_WIN32)
    (void)descriptor;
    (void)events;
#else
    // POSIX lets these two be different values, so both are tested.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd ready{descriptor, events, 0};
      // The timeout of -1 waits without limit. A signal during the wait is no failure: the call is
      // repeated, and if the descriptor is still not ready, it comes back here.
      if (poll(&ready, 1, -1) < 0 && errno != EINTR) return -1;
      continue;
    }
#endif
    // errno still belongs to the failed call, since nothing between the two has changed it.
    if (errno != EINTR) return result;
  }
}

}  // namespace

long read_descriptor(int descriptor, char* chars, std::size_t size) {
  // The call is passed as a lambda so that it can be repeated with the same arguments. A failed
  // attempt has taken no input, so repeating it loses nothing.
  return call_until_done(descriptor, kReadable, [&] {
#if defined(_WIN32)
    return static_cast<long>(_read(descriptor, chars, static_cast<unsigned>(size)));
#else
    return static_cast<long>(read(descriptor, chars, size));
#endif
  });
}

long write_descriptor(int descriptor, const char* chars, std::size_t size) {
  // A short write is a success and is returned as it is; writing the remaining bytes is up to the
  // caller.
  return call_until_done(descriptor, kWritable, [&] {
#if defined(_WIN32)
    return static_cast<long>(_write(descriptor, chars, static_cast<unsigned>(size)));
#else
    return static_cast<long>(write(descriptor, chars, size));
#endif
  });
}

bool report_io_errors(std::ostream& err, int read_error, int write_error) {
  const struct {
    const char* what;
    int error;
  } failures[] = {{"read", read_error}, {"write", write_error}};
  // Set by either failure without leaving the loop, so a read error does not hide a write error.
  // The array's order puts the read line first.
  bool failed = false;
  for (const auto& failure : failures) {
    if (failure.error == 0) continue;
    err << "length-converter: " << failure.what << " error: " << std::strerror(failure.error)
        << '\n';
    failed = true;
  }
  return failed;
}

}  // namespace length_converter
