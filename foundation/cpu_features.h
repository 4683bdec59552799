// What the processor offers beyond the build's baseline, for the few loops that take wider
// vectors where it has them (the block checks, the import's scan of changed bytes).
#pragma once

// Whether the processor and the system run AVX2 code (asked once, on first use).
bool HaveAvx2();
