// The host library's text resources (the encoding tables STDENC, ADOBEENC and UGL2PS).
//
// The host library is not available on this platform: its resources are compiled into
// the program (resources/library_resource_data.cpp, generated from resources/library_data/),
// so loading one never needs a library file and the "bad" message box for a missing
// library cannot occur.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wxr {

constexpr int kEncodingResourceType = 273;
constexpr std::int32_t kMaxResourceSize = 32768;

struct EmbeddedResource {
    std::string_view name;
    int type;
    std::string_view data;
};

extern const EmbeddedResource kEmbeddedResources[];
extern const std::size_t kEmbeddedResourceCount;

// A loaded resource: its bytes and size, or size -1 when it is not available.
struct ResourceBlock {
    std::string_view data;
    std::int32_t size = -1;
};

// The resource of that name and type; size -1 when there is none or when its size is
// not 1 to 32768 bytes.
ResourceBlock LoadLibraryResource(std::string_view name, int type);
// The size rule applied to a block of bytes: a block of 1 to 32768 bytes, else size -1.
ResourceBlock CheckResourceBlock(std::string_view bytes);

}  // namespace wxr
