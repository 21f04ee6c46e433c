#include "image/image_header.h"

namespace pelm {

Image_Header::Image_Header() = default;
Image_Header::Image_Header(const Image_Header& other) = default;
Image_Header::Image_Header(Image_Header&& other) noexcept = default;
Image_Header& Image_Header::operator=(const Image_Header& other) = default;
Image_Header& Image_Header::operator=(Image_Header&& other) noexcept = default;
Image_Header::~Image_Header() = default;

}  // namespace pelm
