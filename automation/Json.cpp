#include "automation/Json.h"

#include <string_view>

#include "base/NumberText.h"

namespace rb {

void JsonWriter::separate() {
    if (mNeedComma) {
        mOut += ',';
    }
    mNeedComma = true;
}

JsonWriter& JsonWriter::beginObject() {
    separate();
    mOut += '{';
    mNeedComma = false;
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    mOut += '}';
    mNeedComma = true;
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    mOut += '[';
    mNeedComma = false;
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    mOut += ']';
    mNeedComma = true;
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view k) {
    value(k);
    mOut += ':';
    mNeedComma = false;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view s) {
    separate();
    mOut += '"';
    for (const char c : s) {
        switch (c) {
            case '"':
                mOut += "\\\"";
                break;
            case '\\':
                mOut += "\\\\";
                break;
            case '\n':
                mOut += "\\n";
                break;
            case '\t':
                mOut += "\\t";
                break;
            case '\r':
                mOut += "\\r";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    constexpr std::string_view kHex = "0123456789abcdef";
                    mOut += "\\u00";
                    mOut += kHex[static_cast<size_t>(c >> 4)];
                    mOut += kHex[static_cast<size_t>(c & 15)];
                } else {
                    mOut += c;
                }
        }
    }
    mOut += '"';
    return *this;
}

JsonWriter& JsonWriter::value(long long n) {
    separate();
    mOut += std::to_string(n);
    return *this;
}

JsonWriter& JsonWriter::value(bool b) {
    separate();
    mOut += b ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::value(double d) {
    separate();
    mOut += fixedText(d, 6);
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    mOut += "null";
    return *this;
}

}  // namespace rb
