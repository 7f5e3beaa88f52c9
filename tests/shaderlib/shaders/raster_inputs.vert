#version 450
// The three raster vertex inputs, passed on: the colour plus the texture coordinate in red and green.
layout(location = 0) in vec4 position;
layout(location = 1) in vec2 texcoord;
layout(location = 2) in vec4 colour;
layout(location = 0) out vec4 outColour;

void main() {
    gl_Position = position;
    outColour = colour + vec4(texcoord, 0.0, 0.0);
}
