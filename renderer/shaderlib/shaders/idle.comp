#version 450
// Keeps the GPU busy between workloads: one invocation doing nothing.
layout(local_size_x = 1, local_size_y = 1, local_size_z = 1) in;
void main() {}
