#version 450
// Writes the colour given as a push constant.
layout(push_constant) uniform Colour {
    vec4 value;
} colour;
layout(location = 0) out vec4 target;

void main() {
    target = colour.value;
}
