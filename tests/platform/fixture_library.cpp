// A small shared library that the dynamic-library tests open at run time.
extern "C" __attribute__((visibility("default"))) int fixture_multiply_add(int a, int b, int c) { return a * b + c; }
