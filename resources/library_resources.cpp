/*
 * Finds a resource in the compiled-in table by exact, case-sensitive name and type, then applies
 * the size rule to its bytes.
 */
#include "resources/library_resources.h"

namespace wxr {

ResourceBlock CheckResourceBlock(std::string_view bytes) {
    ResourceBlock block;
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(kMaxResourceSize)) return block;
    block.data = bytes;
    block.size = static_cast<std::int32_t>(bytes.size());
    return block;
}

ResourceBlock LoadLibraryResource(std::string_view name, int type) {
    for (std::size_t i = 0; i < kEmbeddedResourceCount; ++i) {
        const EmbeddedResource& r = kEmbeddedResources[i];
        // The first match ends the search, even when its size is refused.
        if (r.type == type && r.name == name) return CheckResourceBlock(r.data);
    }
    return {};
}

}  // namespace wxr
