// JPEG decoding through libjpeg, which reports errors by jumping back out of the decoder.
#include "resources/JpegImages.h"

#include <jpeglib.h>
// The message codes come after the library header, which they need.
#include <jerror.h>

#include <csetjmp>

#include "display/ProgramHooks.h"
#include "resources/ImageSurfaces.h"
#include "resources/data5.h"
#include "services/Errors.h"

namespace {

struct JpegImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // three bytes per pixel, top row first
};

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Warnings are ignored, except that a file cut short is corrupt, not an image with a grey end.
void JpegMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) JpegFail(info);
}

void JpegSilence(j_common_ptr) {}

// The library reports errors by jumping back here, so nothing with a destructor may live in this
// frame between setjmp and the end of decoding; the caller owns the output.
bool DecodeJpeg(const uint8_t* data, size_t size, JpegImage* out) {
    jpeg_decompress_struct info{};
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFail;
    errors.manager.emit_message = JpegMessage;
    errors.manager.output_message = JpegSilence;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxImageSide ||
        info.image_height > kMaxImageSide ||
        static_cast<int64_t>(info.image_width) * info.image_height > kMaxImagePixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    info.dct_method = JDCT_IFAST; // the fastest setting: images are decoded once, at load time
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    out->width = static_cast<int>(info.output_width);
    out->height = static_cast<int>(info.output_height);
    const size_t rowBytes = static_cast<size_t>(out->width) * 3;
    out->rgb.resize(rowBytes * out->height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->rgb.data() + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

Surface LoadJpeg(const std::vector<uint8_t>& bytes) {
    KeepWindowResponsive();
    JpegImage image;
    if (bytes.empty() || !DecodeJpeg(bytes.data(), bytes.size(), &image))
        throw EFormatError("corrupt JPEG image");
    KeepWindowResponsive();
    Surface surface = NewImageSurface(image.width, image.height);
    const ChannelTables tables;
    FillRows(surface, [&](int y, uint16_t* out) {
        const uint8_t* in = image.rgb.data() + static_cast<size_t>(y) * image.width * 3;
        for (int x = 0; x < image.width; ++x, in += 3)
            out[x] = tables.NearBlackRule(in[0], in[1], in[2]);
    });
    return surface;
}
