// The floor page's program: the least a canvas game built with this
// Emscripten does before its first frame. It starts, and the page's script
// (floor_library.js) fills the canvas at the device pixel ratio, draws one
// button with a label and marks the moment, as the game's page does.
extern "C" void floor_draw();

int main() {
    floor_draw();
    return 0;
}
