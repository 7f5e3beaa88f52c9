// A definition of an address that holds no game function.
GVDA_FUNC(func_80000000) {}
