#pragma once
// An output stream that takes nothing, as standard output does on a full
// disk: every write fails and the stream goes bad.
#include <ostream>
#include <streambuf>

namespace rb::test {

class RefusingBuffer : public std::streambuf {
  protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

class RefusingOutput : public std::ostream {
  public:
    RefusingOutput() : std::ostream(&mBuffer) {}

  private:
    RefusingBuffer mBuffer;
};

}  // namespace rb::test
