// JPEG through libjpeg-turbo. libjpeg reports fatal errors by calling error_exit, which must not
// return; ours longjmps back to the stage that called into the library. Each stage function
// holds only trivially destructible locals, since longjmp skips destructors; whatever owns
// memory lives in the caller and is released there on every path.
#include "image/ImagingKit.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>

namespace TAVLib {

namespace {

// Progressive files may repeat scans without bound, each costing a pass over the whole image;
// real encoders write a few dozen at most.
constexpr int MaxProgressiveScans = 500;
constexpr size_t InitialEncodeBlockSize = 16 * 1024;

struct JpegErrorJump {
    jpeg_error_mgr manager; // first, so that the library's error pointer is ours
    jmp_buf jump;
};

[[noreturn]] void JumpOnJpegError(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegErrorJump*>(info->err)->jump, 1);
}

// Warnings stay silent, but a premature end of data means a truncated file: libjpeg would pad
// it with grey and report success.
void FailOnTruncation(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        JumpOnJpegError(info);
}

void DiscardJpegMessage(j_common_ptr) {}

void LimitProgressiveScans(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > MaxProgressiveScans)
        JumpOnJpegError(info);
}

void InstallErrorJump(JpegErrorJump& error)
{
    jpeg_std_error(&error.manager);
    error.manager.error_exit = JumpOnJpegError;
    error.manager.emit_message = FailOnTruncation;
    error.manager.output_message = DiscardJpegMessage;
}

struct JpegDecoder {
    JpegDecoder()
    {
        InstallErrorJump(error);
        info.err = &error.manager;
        progress.progress_monitor = LimitProgressiveScans;
    }
    ~JpegDecoder() { jpeg_destroy_decompress(&info); }
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    jpeg_decompress_struct info{};
    JpegErrorJump error{};
    jpeg_progress_mgr progress{};
};

bool ReadJpegHeader(JpegDecoder& decoder, const uint8_t* data, size_t size)
{
    if (setjmp(decoder.error.jump))
        return false;
    jpeg_create_decompress(&decoder.info);
    decoder.info.progress = &decoder.progress;
    jpeg_mem_src(&decoder.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&decoder.info, TRUE);
    decoder.info.out_color_space = JCS_RGB;
    return true;
}

bool ReadJpegPixels(JpegDecoder& decoder, CTavBitmap& bitmap)
{
    if (setjmp(decoder.error.jump))
        return false;
    jpeg_start_decompress(&decoder.info);
    // Rows go straight into the bitmap sized from the header: refuse any other shape.
    if (decoder.info.output_components != CTavBitmap::BytesPerPixel
        || decoder.info.output_width != static_cast<JDIMENSION>(bitmap.GetWidth())
        || decoder.info.output_height != static_cast<JDIMENSION>(bitmap.GetHeight()))
        return false;
    while (decoder.info.output_scanline < decoder.info.output_height) {
        JSAMPROW row = bitmap.GetRow(static_cast<int32_t>(decoder.info.output_scanline));
        jpeg_read_scanlines(&decoder.info, &row, 1);
    }
    jpeg_finish_decompress(&decoder.info);
    return true;
}

// Encoded bytes collect in a malloc block that grows by doubling; the caller frees it.
struct JpegGrowingBlock {
    jpeg_destination_mgr manager; // first, so that the library's destination pointer is ours
    JOCTET* data;
    size_t capacity;
};

JpegGrowingBlock& BlockOf(j_compress_ptr info)
{
    return *reinterpret_cast<JpegGrowingBlock*>(info->dest);
}

void StartBlock(j_compress_ptr info)
{
    JpegGrowingBlock& block = BlockOf(info);
    block.data = static_cast<JOCTET*>(std::malloc(InitialEncodeBlockSize));
    if (!block.data)
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    block.capacity = InitialEncodeBlockSize;
    block.manager.next_output_byte = block.data;
    block.manager.free_in_buffer = block.capacity;
}

// Called when the whole block is full.
boolean GrowBlock(j_compress_ptr info)
{
    JpegGrowingBlock& block = BlockOf(info);
    auto* grown = static_cast<JOCTET*>(std::realloc(block.data, block.capacity * 2));
    if (!grown)
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 1);
    block.data = grown;
    block.manager.next_output_byte = grown + block.capacity;
    block.manager.free_in_buffer = block.capacity;
    block.capacity *= 2;
    return TRUE;
}

void FinishBlock(j_compress_ptr) {}

struct JpegEncoder {
    JpegEncoder()
    {
        InstallErrorJump(error);
        info.err = &error.manager;
    }
    ~JpegEncoder()
    {
        jpeg_destroy_compress(&info);
        std::free(block.data);
    }
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    size_t GetEncodedSize() const { return block.capacity - block.manager.free_in_buffer; }

    jpeg_compress_struct info{};
    JpegErrorJump error{};
    JpegGrowingBlock block{};
};

bool CompressJpeg(JpegEncoder& encoder, const CTavBitmap& bitmap, int quality)
{
    if (setjmp(encoder.error.jump))
        return false;
    jpeg_create_compress(&encoder.info);
    encoder.block.manager.init_destination = StartBlock;
    encoder.block.manager.empty_output_buffer = GrowBlock;
    encoder.block.manager.term_destination = FinishBlock;
    encoder.info.dest = &encoder.block.manager;
    encoder.info.image_width = static_cast<JDIMENSION>(bitmap.GetWidth());
    encoder.info.image_height = static_cast<JDIMENSION>(bitmap.GetHeight());
    encoder.info.input_components = CTavBitmap::BytesPerPixel;
    encoder.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&encoder.info);
    jpeg_set_quality(&encoder.info, quality, TRUE);
    jpeg_start_compress(&encoder.info, TRUE);
    while (encoder.info.next_scanline < encoder.info.image_height) {
        // libjpeg's row type is not const, but compression only reads it.
        JSAMPROW row = const_cast<uint8_t*>(bitmap.GetRow(static_cast<int32_t>(encoder.info.next_scanline)));
        jpeg_write_scanlines(&encoder.info, &row, 1);
    }
    jpeg_finish_compress(&encoder.info);
    return true;
}

} // namespace

bool DecodeJpeg(std::span<const uint8_t> data, CTavBitmap& out)
{
    JpegDecoder decoder;
    if (!ReadJpegHeader(decoder, data.data(), data.size())
        || !IsAcceptableBitmapSize(decoder.info.image_width, decoder.info.image_height))
        return false;
    CTavBitmap bitmap(static_cast<int32_t>(decoder.info.image_width), static_cast<int32_t>(decoder.info.image_height));
    if (!ReadJpegPixels(decoder, bitmap))
        return false;
    out = std::move(bitmap);
    return true;
}

bool EncodeJpeg(const CTavBitmap& bitmap, int quality, std::vector<uint8_t>& out)
{
    if (bitmap.IsEmpty())
        return false;
    JpegEncoder encoder;
    if (!CompressJpeg(encoder, bitmap, std::clamp(quality, 1, 100)))
        return false;
    out.assign(encoder.block.data, encoder.block.data + encoder.GetEncodedSize());
    return true;
}

} // namespace TAVLib
