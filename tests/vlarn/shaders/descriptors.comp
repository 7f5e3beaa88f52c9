#version 450
// Copies the word bound at element 3 of the six-buffer range, and the word bound at element 0
// of the four-buffer range plus a specialization constant, into the output buffer.
layout(local_size_x = 1) in;
layout(constant_id = 0) const uint added = 0;
layout(set = 0, binding = 0) readonly buffer First { uint value; } first[4];
layout(set = 0, binding = 1) readonly buffer Second { uint value; } second[6];
layout(set = 0, binding = 2) buffer Output { uint values[2]; } result;

void main() {
    result.values[0] = second[3].value;
    result.values[1] = first[0].value + added;
}
