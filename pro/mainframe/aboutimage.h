#pragma once
// The about box's picture as a built-in blob (basalt::LoadImageFromBlob).
extern const unsigned char kAboutImageBlob[];
