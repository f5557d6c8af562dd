// The install hooks of the device installer's setup-library convention.
// The installer calls them around copying and removing a product's files.

namespace {
// The hooks' exports are added with their behaviour.
[[maybe_unused]] constexpr int kInstallHooksVersion = 1;
} // namespace
