// SPDX-License-Identifier: MIT
// One read or one write of a file descriptor, for the program's stream
// buffers: the system's call (POSIX read and write, the C runtime's _read
// and _write on Windows, in the descriptor's text or binary mode), made
// again wherever the system only asks for that.
#ifndef LENGTH_CONVERTER_DESCRIPTOR_IO_H_
#define LENGTH_CONVERTER_DESCRIPTOR_IO_H_

#include <cstddef>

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

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_DESCRIPTOR_IO_H_
