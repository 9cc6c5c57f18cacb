// libc++ throws every std::system_error of its own (a thread that cannot
// start, a clock that cannot be read) through one function, and its system
// category words the error through a fallback to snprintf, which alone keeps
// the C library's whole printf in the wasm. The link (cmake/Web.cmake)
// sends that function here: the same exception with the same what() text
// ("<what>: <strerror's words>"), in a category whose message is strerror's.
#include <cstring>
#include <string>
#include <system_error>

namespace {

class SystemCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "system"; }
    std::string message(int error) const override { return std::strerror(error); }
};

}  // namespace

// std::__2::__throw_system_error(int, const char*), as the linker wraps it.
extern "C" [[noreturn]] void __wrap__ZNSt3__220__throw_system_errorEiPKc(int error,
                                                                         const char* what) {
    static const SystemCategory category;
    throw std::system_error(std::error_code(error, category), what);
}
