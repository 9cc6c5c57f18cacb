#pragma once
// A minimal JSON writer for the automation state: objects, arrays, strings,
// integers, booleans and null, written in insertion order.
#include <string>
#include <string_view>

namespace rb {

class JsonWriter {
  public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view k);
    JsonWriter& value(std::string_view s);
    JsonWriter& value(const char* s) { return value(std::string_view(s)); }
    JsonWriter& value(long long n);
    JsonWriter& value(int n) { return value(static_cast<long long>(n)); }
    JsonWriter& value(bool b);
    // Written with six decimals, the same on every platform.
    JsonWriter& value(double d);
    JsonWriter& null();
    const std::string& str() const { return mOut; }

  private:
    void separate();
    std::string mOut;
    bool mNeedComma = false;
};

}  // namespace rb
