// The digest lines of `zeltfx digest`, from the WebAssembly build under node.
#include <iostream>

#include "digest.h"

int main() { return zeltfx::print_digests(std::cout); }
