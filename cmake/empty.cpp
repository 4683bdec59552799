// Placeholder so that a folder library without sources yet still builds.
namespace { [[maybe_unused]] int bv_empty_unit = 0; }
