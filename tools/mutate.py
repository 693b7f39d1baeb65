#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Mutation testing of the lines a branch changed.

  tools/mutate.py [--base main] [--whole [--lines FIRST-LAST]] [--workers 2]
                  [--jobs 2] [--only PATTERN] [--out FILE] SOURCE...

Each mutant is one small change to one changed line of a SOURCE (a
comparison flipped, && and || swapped, a ! dropped, a constant changed, true
and false swapped, a statement dropped...). Every mutant is built in a copy
of the tree (build/mutate-N, configured like the test preset but without
warnings as errors) and the whole test suite runs on it. A mutant is killed
when a test fails, stillborn when it does not build, and survives when
every test passes: each survivor is either a fault no test sees or a change
that alters nothing, and needs a look. The lines mutated are those that
`git diff BASE` shows, the work tree's changes included, or with --whole
every line.
"""
import argparse
import concurrent.futures
import fcntl
import os
import re
import shutil
import subprocess
import sys
import threading

ROOT = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True,
                      check=True).stdout.strip()

SWAPS = [
    (r"==", "!="), (r"!=", "=="),
    (r"(?<![<>=!-])<=(?![<=])", "<"), (r"(?<![<>=!-])>=(?![>=])", ">"),
    (r"(?<![<>=!-])<(?![<=])", "<="), (r"(?<![<>=!-])>(?![>=])", ">="),
    (r"&&", "||"), (r"\|\|", "&&"),
    (r"!(?!=)", ""),
    (r"\btrue\b", "false"), (r"\bfalse\b", "true"),
    (r"\bbreak\b", "continue"), (r"\bcontinue\b", "break"),
    (r"(?<![+])\+(?![+=])", "-"), (r"(?<![-])-(?![-=>])", "+"),
    (r"\+\+", "--"), (r"--", "++"),
]


def code_part(line):
    """The line without its comment and with string and character literals
    blanked, so that mutations stay in code."""
    out = []
    quote = None
    i = 0
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                out.append("__")
                i += 2
                continue
            out.append(c if c == quote else "_")
            if c == quote:
                quote = None
        elif c in "\"'":
            quote = c
            out.append(c)
        elif line.startswith("//", i):
            break
        else:
            out.append(c)
        i += 1
    return "".join(out)


def mutants_of_line(line):
    code = code_part(line)
    stripped = code.strip()
    if not stripped or stripped.startswith("#include"):
        return
    if stripped.startswith("#") and not stripped.startswith(("#if", "#elif")):
        return
    for pattern, replacement in SWAPS:
        for match in re.finditer(pattern, code):
            yield (f"'{match.group(0)}' -> '{replacement}'",
                   line[:match.start()] + replacement + line[match.end():])
    for match in re.finditer(r"(?<![\w.])\d+(?![\w.'])", code):
        value = int(match.group(0))
        for changed in {value + 1, 0 if value != 0 else 1}:
            yield (f"{value} -> {changed}", line[:match.start()] + str(changed) + line[match.end():])
    declaration = re.search(r"= (delete|default);$", stripped)
    if stripped.endswith(";") and not stripped.startswith(("return", "}")) and not declaration:
        yield ("statement dropped", re.match(r"\s*", line).group(0) + ";\n")
    if stripped.startswith(("if (", "while (")) and stripped.endswith(";"):
        # A one-line if's or while's body dropped.
        yield ("body dropped", line.rsplit(")", 1)[0] + ") {}\n")


def changed_lines(base, path):
    diff = subprocess.run(["git", "diff", "-U0", base, "--", path], cwd=ROOT, capture_output=True,
                          text=True, check=True).stdout
    tracked = subprocess.run(["git", "ls-files", "--error-unmatch", path], cwd=ROOT,
                             capture_output=True).returncode == 0
    in_base = subprocess.run(["git", "cat-file", "-e", f"{base}:{path}"], cwd=ROOT,
                             capture_output=True).returncode == 0
    if not in_base or not tracked:
        with open(os.path.join(ROOT, path)) as source:
            return set(range(1, sum(1 for _ in source) + 1))
    lines = set()
    for match in re.finditer(r"^@@ -\S+ \+(\d+)(?:,(\d+))? @@", diff, re.M):
        start, count = int(match.group(1)), int(match.group(2) or 1)
        lines.update(range(start, start + count))
    return lines


class Worker:
    def __init__(self, number, jobs):
        self.tree = os.path.join(ROOT, "build", f"mutate-{number}")
        self.jobs = jobs
        self.build = os.path.join(self.tree, "build")

    def prepare(self):
        files = subprocess.run(["git", "ls-files", "-z", "--cached", "--others",
                                "--exclude-standard"], cwd=ROOT, capture_output=True,
                               check=True).stdout.decode().split("\0")
        for name in filter(None, files):
            if name.startswith("build/") or not os.path.exists(os.path.join(ROOT, name)):
                continue
            source = os.path.join(ROOT, name)
            target = os.path.join(self.tree, name)
            # Written anew, with the time of now, wherever it differs: a copy
            # with the source's older time would not rebuild what a mutant
            # left behind in an earlier run that was stopped.
            with open(source, "rb") as original:
                content = original.read()
            if os.path.exists(target):
                with open(target, "rb") as copy:
                    if copy.read() == content:
                        continue
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as copy:
                copy.write(content)
            shutil.copymode(source, target)
        subprocess.run(["cmake", "-S", self.tree, "-B", self.build, "-DCMAKE_BUILD_TYPE=Release",
                        "-DBUILD_TESTING=ON"], check=True, capture_output=True)
        self.run_build()

    def run_build(self):
        return subprocess.run(["cmake", "--build", self.build, "-j", str(self.jobs)],
                              capture_output=True, timeout=900).returncode == 0

    def try_mutant(self, path, lines, number, mutated):
        target = os.path.join(self.tree, path)
        original = "".join(lines)
        changed = lines[:]
        changed[number - 1] = mutated
        with open(target, "w") as source:
            source.write("".join(changed))
        try:
            if not self.run_build():
                return "stillborn", ""
            tests = subprocess.run(["ctest", "--test-dir", self.build, "-j", str(self.jobs),
                                    "--timeout", "60"], capture_output=True, text=True,
                                   timeout=1800)
            if tests.returncode == 0:
                return "survived", ""
            failed = re.findall(r"^\s*\d+ - (\S+) \((?!Skipped)", tests.stdout, re.M)
            return "killed", " ".join(failed[:3])
        except subprocess.TimeoutExpired:
            return "killed", "(timed out)"
        finally:
            with open(target, "w") as source:
                source.write(original)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("sources", nargs="+")
    parser.add_argument("--base", default="main")
    parser.add_argument("--workers", type=int, default=2)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--only", default="", help="only mutants whose line matches this regex")
    parser.add_argument("--whole", action="store_true", help="every line, not only the changed")
    parser.add_argument("--lines", default="", help="with --whole, only lines FIRST-LAST")
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "mutants.txt"))
    arguments = parser.parse_args()
    # The copies of the tree are this run's alone.
    os.makedirs(os.path.join(ROOT, "build"), exist_ok=True)
    lock = open(os.path.join(ROOT, "build", "mutate.lock"), "w")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        sys.exit("mutate.py: another run uses build/mutate-*; wait for it to end")

    plan = []
    for path in arguments.sources:
        with open(os.path.join(ROOT, path)) as source:
            lines = source.readlines()
        first, _, last = arguments.lines.partition("-")
        numbers = (range(int(first or 1), int(last or len(lines)) + 1) if arguments.whole else
                   sorted(changed_lines(arguments.base, path)))
        for number in numbers:
            if number > len(lines) or not re.search(arguments.only, lines[number - 1]):
                continue
            for description, mutated in mutants_of_line(lines[number - 1]):
                plan.append((path, lines, number, description, mutated))
    print(f"{len(plan)} mutants", flush=True)

    workers = [Worker(n, arguments.jobs) for n in range(arguments.workers)]
    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        list(pool.map(Worker.prepare, workers))
    free = list(workers)
    guard = threading.Lock()
    counts = {}
    report = open(arguments.out, "w")

    def run(entry):
        path, lines, number, description, mutated = entry
        with guard:
            worker = free.pop()
        try:
            status, detail = worker.try_mutant(path, lines, number, mutated)
        finally:
            with guard:
                free.append(worker)
        with guard:
            counts[status] = counts.get(status, 0) + 1
            line = f"{status:9} {path}:{number}: {description}  {detail}"
            report.write(line + "\n    " + mutated.strip() + "\n")
            report.flush()
            if status == "survived":
                print(line + "\n    " + mutated.strip(), flush=True)

    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        list(pool.map(run, plan))
    report.close()
    print(", ".join(f"{count} {status}" for status, count in sorted(counts.items())))
    print(f"every mutant: {arguments.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
