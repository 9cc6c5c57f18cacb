#include "table/TableEvents.h"

#include "engine/Engine.h"

namespace rb {
namespace {
struct ListenerSlot {
    TableListener* listener = nullptr;
};
}  // namespace

void setTableListener(Engine& engine, TableListener* listener) {
    engine.local<ListenerSlot>().listener = listener;
}

TableListener* tableListener(Engine& engine) {
    return engine.local<ListenerSlot>().listener;
}

}  // namespace rb
