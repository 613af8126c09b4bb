// JPEG reading through libjpeg into RGBA pixels.
#include <stdio.h>  // jpeglib.h needs FILE and size_t first

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

#include "runner/base/Console.h"
#include "runner/base/JobManager.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Error.h"
#include "runner/sprite/Image.h"

namespace {

// The library's error manager with a way back: a fatal error formats its
// message and jumps back to the decoder, which cleans up and reports it.
struct JpegError {
  // This has to stay the first member. The library hands back only a jpeg_error_mgr pointer, and
  // JpegErrorExit casts that to the enclosing JpegError to reach the jump buffer and the message.
  jpeg_error_mgr base;
  jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  // The text is formatted before the jump, while the library still holds the error code and its
  // parameters. It lands in the Decoder on the heap, so it is still readable after the stack has
  // been unwound.
  e->base.format_message(cinfo, e->message);
  longjmp(e->back, 1);
}
void JpegOutputMessage(j_common_ptr) {}

// The end-of-image marker handed to the library when the block runs out, so
// a truncated image ends instead of reading past the block.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void SourceInit(j_decompress_ptr) {}
void SourceTerm(j_decompress_ptr) {}

// Returning TRUE means the source never suspends. After the first call next_input_byte points at
// the marker instead of the caller's block, and further calls hand out the same two bytes again.
boolean SourceFill(j_decompress_ptr cinfo) {
  WARNMS(cinfo, JWRN_JPEG_EOF);
  cinfo->src->next_input_byte = kEndOfImage;
  cinfo->src->bytes_in_buffer = 2;
  return TRUE;
}

// A skip may run past the end of the block. With 3 bytes left and a count of 5, the loop uses up
// the 3, refills with the 2 marker bytes, and the remaining 2 empty the buffer again.
void SourceSkip(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  while (size_t(count) > src->bytes_in_buffer) {
    count -= long(src->bytes_in_buffer);
    SourceFill(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= size_t(count);
}

// The library struct keeps pointers to the error manager and the source beside it, so the three
// live and die together and must not be moved once SetUp has run.
struct Decoder {
  jpeg_decompress_struct cinfo;
  JpegError error;
  jpeg_source_mgr source;
};

// Callers must have armed error.back with setjmp first, since creating the decompressor can
// already fail. The error manager goes in before jpeg_create_decompress for the same reason, and
// the source after it, because that call clears the rest of the struct.
void SetUp(Decoder* d, const void* data, size_t size) {
  d->cinfo.err = jpeg_std_error(&d->error.base);
  d->error.base.error_exit = JpegErrorExit;
  d->error.base.output_message = JpegOutputMessage;
  d->error.message[0] = '\0';
  jpeg_create_decompress(&d->cinfo);
  d->source.init_source = SourceInit;
  d->source.fill_input_buffer = SourceFill;
  d->source.skip_input_data = SourceSkip;
  d->source.resync_to_restart = jpeg_resync_to_restart;
  d->source.term_source = SourceTerm;
  d->source.next_input_byte = static_cast<const JOCTET*>(data);
  d->source.bytes_in_buffer = size;
  d->cinfo.src = &d->source;
}

// Reads the header, again while the library reports tables only. False for a
// suspended read.
bool ReadHeader(Decoder* d) {
  int r;
  do {
    // FALSE makes a stream with tables but no image a normal result rather than a fatal error, so
    // the loop can go on to the image that follows.
    r = jpeg_read_header(&d->cinfo, FALSE);
  } while (r == JPEG_HEADER_TABLES_ONLY);
  return r == JPEG_HEADER_OK;
}

// report: a fatal error goes to the runtime error report (main thread);
// otherwise to the debug console (workers).
uint8_t* Decode(const void* data, size_t size, int* width, int* height, bool report) {
  *width = -1;
  *height = -1;
  if (data == nullptr || size == 0) return nullptr;
  auto* d = new Decoder{};
  // Both pointers change between setjmp and a possible longjmp. Without volatile their values
  // after the jump would be indeterminate, and the cleanup below could free the wrong address.
  uint8_t* volatile pixels = nullptr;
  uint8_t* volatile row = nullptr;
  if (setjmp(d->error.back)) {
    jpeg_destroy_decompress(&d->cinfo);
    MEM_FREE(row);
    MEM_FREE(pixels);
    char message[JMSG_LENGTH_MAX];
    // The message lives inside the Decoder, so it is copied out before the delete and reported
    // afterwards.
    std::memcpy(message, d->error.message, sizeof message);
    delete d;
    if (report) Error_ReportRuntime("%s", message);
    else Console_Printf("%s\n", message);
    return nullptr;
  }
  SetUp(d, data, size);
  if (!ReadHeader(d)) {
    jpeg_destroy_decompress(&d->cinfo);
    delete d;
    return nullptr;
  }
  // ERREXIT does not return: it goes through JpegErrorExit into the cleanup block above. Testing
  // the header's size here refuses a huge image before the library sets up its decompression
  // buffers.
  if (!Image_SizeAcceptable(d->cinfo.image_width, d->cinfo.image_height)) ERREXIT(&d->cinfo, JERR_IMAGE_TOO_BIG);
  jpeg_start_decompress(&d->cinfo);
  const int w = int(d->cinfo.output_width), h = int(d->cinfo.output_height);
  const int components = d->cinfo.output_components;
  if (!Image_SizeAcceptable(w, h)) ERREXIT(&d->cinfo, JERR_IMAGE_TOO_BIG);
  pixels = static_cast<uint8_t*>(MEM_ALLOC(size_t(w) * size_t(h) * 4));
  row = static_cast<uint8_t*>(MEM_ALLOC(size_t(w) * size_t(components)));
  while (d->cinfo.output_scanline < d->cinfo.output_height) {
    // The row number is taken before the read, because jpeg_read_scanlines advances
    // output_scanline.
    const int y = int(d->cinfo.output_scanline);
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&d->cinfo, rows, 1) != 1) break;
    uint8_t* out = pixels + size_t(y) * size_t(w) * 4;
    const uint8_t* in = row;
    for (int x = 0; x < w; ++x, out += 4, in += components) {
      switch (components) {
        // Grey is repeated into three channels: a sample of 120 becomes 120, 120, 120, 255.
        case 1: out[0] = out[1] = out[2] = in[0], out[3] = 0xFF; break;
        case 3: out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 0xFF; break;
        case 4: std::memcpy(out, in, 4); break;
        default: break;
      }
    }
  }
  // An error raised here still jumps to the cleanup, which frees the finished pixels, and the
  // caller gets null.
  jpeg_finish_decompress(&d->cinfo);
  jpeg_destroy_decompress(&d->cinfo);
  MEM_FREE(row);
  delete d;
  *width = w;
  *height = h;
  // Ownership passes to the receiver, who gives the block back through JPEG_FreePixels.
  return pixels;
}

struct JpegJob {
  // The encoded block is borrowed, not copied: it must stay valid until the callback has run.
  const void* data;
  uint32_t size;
  bool option;
  JpegDecodeDone done;
  void* user;
};

void JpegJobRun(void* raw) {
  auto* job = static_cast<JpegJob*>(raw);
  int width = -1, height = -1;
  uint8_t* pixels = Decode(job->data, job->size, &width, &height, false);
  // The callback runs on failure too, with null pixels and -1 for both sizes. The option is only
  // passed through to it.
  job->done(pixels, width, height, job->user, job->option);
  delete job;
}

}  // namespace

uint8_t* JPEG_DecodeToRGBA(const void* data, size_t size, int* width, int* height) {
  return Decode(data, size, width, height, true);
}

bool JPEG_GetSize(const void* data, size_t size, int* width, int* height) {
  if (data == nullptr || size == 0) return false;
  auto* d = new Decoder{};
  if (setjmp(d->error.back)) {
    jpeg_destroy_decompress(&d->cinfo);
    delete d;
    return false;
  }
  SetUp(d, data, size);
  const bool ok = ReadHeader(d);
  if (ok) {
    // This fills in the output size from the header alone, without starting the decompression. On
    // failure the function leaves the caller's width and height untouched.
    jpeg_calc_output_dimensions(&d->cinfo);
    *width = int(d->cinfo.output_width);
    *height = int(d->cinfo.output_height);
  }
  jpeg_destroy_decompress(&d->cinfo);
  delete d;
  return ok;
}

void JPEG_FreePixels(uint8_t* pixels) { MEM_FREE(pixels); }

bool JPEG_DecodeAsync(JobManager* jobs, const void* data, size_t size, JpegDecodeDone done, void* user,
                      int32_t token, bool option) {
  if (jobs == nullptr || data == nullptr || size == 0 || done == nullptr || size > UINT32_MAX) return false;
  auto* job = new JpegJob{data, uint32_t(size), option, done, user};
  // Once submitted, the job belongs to JpegJobRun, which deletes it. A refused job is deleted
  // here, and its callback is not called.
  if (jobs->Submit(JpegJobRun, nullptr, job, token, nullptr, 0, false) == -1) {
    delete job;
    return false;
  }
  return true;
}
