// The idle pipeline's shader: does nothing.
[numthreads(1, 1, 1)]
void CSMain() {}
