// SPDX-License-Identifier: MIT
// One read or one write of a file descriptor, for the program's stream
// buffers: the system's call (POSIX read and write, the C runtime's _read
// and _write on Windows, in the descriptor's text or binary mode), made
// again after a signal interrupts it and, on a descriptor left non-blocking,
// once the descriptor is ready; and the lines that report a failed one.
#ifndef LENGTH_CONVERTER_DESCRIPTOR_IO_H_
#define LENGTH_CONVERTER_DESCRIPTOR_IO_H_

#include <cstddef>
#include <ostream>

namespace length_converter {

// Reads at most `size` bytes into `chars`. Returns the count read, 0 at the
// end of input, or a negative number with errno set on failure. A signal
// that interrupts the wait is not a failure, nor is a descriptor left
// non-blocking (by another program on the same terminal, say) that has
// nothing yet: the read is made again, after waiting for input.
long read_descriptor(int descriptor, char* chars, std::size_t size);

// Writes at most `size` bytes of `chars`. Returns the count written, or a
// negative number with errno set on failure; interrupted and non-blocking
// writes are made again as reads are.
long write_descriptor(int descriptor, const char* chars, std::size_t size);

// Reports the failures that ended the program's input and output, given as
// errno values (0: none), one line each on `err`:
// "length-converter: read error: " and the system's message, then the same
// with "write error: ". Both come when a number ran up to a failed read and
// the last flush failed too: the user learns of each at once. Returns whether
// there was any, which makes the exit status 1.
bool report_io_errors(std::ostream& err, int read_error, int write_error);

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_DESCRIPTOR_IO_H_
