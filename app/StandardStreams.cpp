#include "app/StandardStreams.h"

#if defined(__GLIBCXX__)

#include <cstdio>
#include <ext/stdio_sync_filebuf.h>
#include <istream>
#include <ostream>

namespace rb::app {
namespace {

// A stream over one of the C library's streams, through the same buffer
// that libstdc++ gives std::cout, std::cerr and std::cin.
template <class Stream>
struct StdioStream {
    StdioStream(std::FILE* file, std::ostream* tie, std::ios_base::fmtflags flags)
        : buffer(file), stream(&buffer) {
        stream.tie(tie);
        stream.setf(flags);
    }
    __gnu_cxx::stdio_sync_filebuf<char> buffer;
    Stream stream;
};

}  // namespace

std::ostream& standardOutput() {
    static StdioStream<std::ostream> out(stdout, nullptr, {});
    return out.stream;
}

std::ostream& standardError() {
    static StdioStream<std::ostream> err(stderr, &standardOutput(), std::ios_base::unitbuf);
    return err.stream;
}

std::istream& standardInput() {
    static StdioStream<std::istream> in(stdin, &standardOutput(), {});
    return in.stream;
}

}  // namespace rb::app

#else

// Elsewhere the standard streams themselves.
#include <iostream>

namespace rb::app {

std::ostream& standardOutput() {
    return std::cout;
}

std::ostream& standardError() {
    return std::cerr;
}

std::istream& standardInput() {
    return std::cin;
}

}  // namespace rb::app

#endif
