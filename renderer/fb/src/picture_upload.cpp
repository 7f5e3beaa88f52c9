/*
 * Records the upload of a picture's bytes through the storage, refusing an empty picture, a siz
 * other than 2 or 3, or an absent shader library.
 */
#include "qeld/fb/picture_upload.h"

namespace QELD {

bool FramebufferPictureUpload::record(vlarn::RenderWorker* worker, RAMUpload& upload, const uint8_t* bytes,
                                      uint32_t width, uint32_t rows, uint32_t siz) {
    if ((siz != 2 && siz != 3) || width == 0 || rows == 0 || shaderLibrary_ == nullptr) return false;
    storage_.releaseDeferred();
    storage_.flushPending();
    // RGBA, not compared: every pixel is drawn.
    return storage_.uploadRAM(worker, &upload, width, rows, 0, siz, bytes, true, shaderLibrary_) != 0;
}

} // namespace QELD
