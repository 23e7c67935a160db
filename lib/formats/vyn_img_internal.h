// What the IMG module lets its tests reach besides its interface.
#ifndef VYN_IMG_INTERNAL_H
#define VYN_IMG_INTERNAL_H

#include <cstddef>

/// Size in bytes of the block buffer of every IMG record opened from now on
/// (256 KiB; at least 16 is used).  The unit tests and fuzz targets make it
/// small so that packets, lines and headers straddle the block refills.
extern std::size_t vyn_img_block_bytes;

#endif
