#pragma once
// The OpenCL badge of the Processing page: a 118 x 118 speed gauge over the
// word "OpenCL", stored as a little-endian byte count and the PNG bytes.
extern const unsigned char kOpenCLBadgeBlob[];
