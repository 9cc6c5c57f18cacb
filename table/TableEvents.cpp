#include "table/TableEvents.h"

namespace rb {
namespace {
TableListener* gListener = nullptr;
}  // namespace

void setTableListener(TableListener* listener) {
    gListener = listener;
}

TableListener* tableListener() {
    return gListener;
}

}  // namespace rb
