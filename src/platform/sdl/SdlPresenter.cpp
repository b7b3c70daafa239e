// Presentation through SDL: the renderer path for GPUs, the window-surface path where the only
// renderer draws in software, and the choice between them.
#include "platform/sdl/SdlPresenter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/sdl/FrameScaler.h"
#include "platform/sdl/RendererProbe.h"

namespace {

// Frame pixels are 16-bit 5-6-5 values, so a frame row of `width` pixels spans width * 2 bytes;
// this is the source pitch for every conversion and copy below.
constexpr int kBytesPerFramePixel = 2;
// Writes the failing call's name and SDL's last error to stderr; callers still decide for
// themselves whether to give up.
void ReportSdlError(const char* what) {
    std::fprintf(stderr, "%s failed: %s\n", what, SDL_GetError());
}

// The type is checked first, so the window member of the event union is read only for window
// events.
bool IsWindowEvent(const SDL_Event& event, Uint8 kind) {
    return event.type == SDL_WINDOWEVENT && event.window.event == kind;
}

// ---- Renderer: a streaming texture scaled by the GPU ----

class RendererPresenter : public SdlPresenter {
  public:
    // The presenter owns the renderer, and its destructor destroys it; the window is not destroyed
    // here.
    RendererPresenter(SDL_Window* window, SDL_Renderer* renderer, const std::string& what)
        : window_(window), renderer_(renderer) {
        description_ = "renderer (" + what + ")";
    }
    ~RendererPresenter() override {
        if (texture_) SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }

    // The logical size makes the renderer scale the frame into the window with black bars. The new
    // size is recorded before either step can fail, and the fresh texture comes back stale, so the
    // next Present uploads the whole frame.
    bool SetFrameSize(int width, int height) override {
        frameWidth_ = width;
        frameHeight_ = height;
        if (SDL_RenderSetLogicalSize(renderer_, width, height) != 0) {
            ReportSdlError("SDL_RenderSetLogicalSize");
            return false;
        }
        return CreateTexture();
    }

    // A new size or a missing texture is dealt with first. A stale texture then gets the whole
    // frame; otherwise only the changed rectangles are sent, each clipped to the frame, so {-10,
    // 590, 50, 620} on 800 × 600 becomes {0, 590, 50, 600}.
    void Present(const uint16_t* pixels, int width, int height,
                 const std::vector<Rect>& changed) override {
        if (width != frameWidth_ || height != frameHeight_) {
            if (!SetFrameSize(width, height)) return;
        } else if (!texture_ && !CreateTexture()) {
            return;
        }
        if (textureStale_) {
            if (!Upload(pixels, width, {0, 0, width, height})) return;
        } else {
            bool any = false;
            for (const Rect& area : changed) {
                const Rect clipped{std::max(area.left, 0), std::max(area.top, 0),
                                   std::min(area.right, width), std::min(area.bottom, height)};
                if (clipped.Empty()) continue;
                if (!Upload(pixels, width, clipped)) return;
                any = true;
            }
            // With nothing inside the frame the screen is left alone; exposures are redrawn
            // through Notice instead.
            if (!any) return;
        }
        textureStale_ = false;
        Redraw();
    }

    // An exposure redraws from the texture without a new frame. A lost render target marks the
    // texture stale, so Redraw shows only black until the next Present uploads everything; a
    // device reset makes a new texture, which also starts stale.
    void Notice(const SDL_Event& event) override {
        if (IsWindowEvent(event, SDL_WINDOWEVENT_EXPOSED))
            Redraw();
        else if (event.type == SDL_RENDER_TARGETS_RESET)
            textureStale_ = true;
        else if (event.type == SDL_RENDER_DEVICE_RESET)
            CreateTexture();
    }

    // floor rather than truncation keeps points in the left or top bar negative: -0.4 becomes -1,
    // not 0, so they stay outside the frame.
    Point ToFrame(int windowX, int windowY) const override {
        float frameX = 0;
        float frameY = 0;
        SDL_RenderWindowToLogical(renderer_, windowX, windowY, &frameX, &frameY);
        return {static_cast<int>(std::floor(frameX)), static_cast<int>(std::floor(frameY))};
    }

    // Offsets are tried as 0, +1, -1 on each axis, rows outermost, and the first window pixel that
    // maps back to the same frame pixel wins; if none does, the rounded position is returned.
    Point ToWindow(int frameX, int frameY) const override {
        // Window positions are whole pixels, so the middle of the frame pixel may round to a
        // window pixel that belongs to its neighbour; a step either way finds one that maps back.
        constexpr float kPixelMiddle = 0.5f;
        int windowX = 0;
        int windowY = 0;
        SDL_RenderLogicalToWindow(renderer_, static_cast<float>(frameX) + kPixelMiddle,
                                  static_cast<float>(frameY) + kPixelMiddle, &windowX, &windowY);
        for (int dy : {0, 1, -1})
            for (int dx : {0, 1, -1}) {
                const Point back = ToFrame(windowX + dx, windowY + dy);
                if (back.x == frameX && back.y == frameY) return {windowX + dx, windowY + dy};
            }
        return {windowX, windowY};
    }

    bool EventsInFrameCoordinates() const override { return true; }

    // Reads at the renderer's output size, which may differ from the window size. Logical size and
    // viewport are cleared so the read covers the whole target, then the logical size is restored;
    // the pitch is 4 bytes an ARGB8888 pixel.
    bool ReadShown(std::vector<uint32_t>& pixels, int& width, int& height) override {
        if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
        pixels.assign(static_cast<size_t>(width) * height, 0);
        // Read through the whole window: no logical scaling in the way.
        SDL_RenderSetLogicalSize(renderer_, 0, 0);
        SDL_RenderSetViewport(renderer_, nullptr);
        const int read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                              pixels.data(), width * 4);
        SDL_RenderSetLogicalSize(renderer_, frameWidth_, frameHeight_);
        return read == 0;
    }

  private:
    // The texture takes the window's own format, so drawing it to the screen is a plain
    // (scaled) copy; the frame's 5-6-5 pixels are converted as they are uploaded. A renderer
    // that cannot make such a texture gets a 5-6-5 one.
    bool CreateTexture() {
        // The old texture goes first, so a failed creation leaves texture_ null rather than a
        // texture of the wrong size.
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        // The window's format is tried first and 5-6-5 second; an unknown window format is
        // skipped. textureFormat_ is set on each try, so after a success it names the format
        // actually made.
        const Uint32 formats[] = {SDL_GetWindowPixelFormat(window_), SDL_PIXELFORMAT_RGB565};
        for (Uint32 format : formats) {
            if (format == SDL_PIXELFORMAT_UNKNOWN) continue;
            texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING,
                                         frameWidth_, frameHeight_);
            textureFormat_ = format;
            if (texture_) break;
        }
        // A new texture holds no frame yet, whether or not creation succeeded.
        textureStale_ = true;
        if (!texture_) ReportSdlError("SDL_CreateTexture");
        return texture_ != nullptr;
    }

    // Only the area's rectangle is locked. The source starts at the area's top-left in the frame
    // and steps by whole frame rows: area left 10, top 20 in an 800-wide frame starts 20 * 800 +
    // 10 = 16010 pixels in.
    bool Upload(const uint16_t* pixels, int width, const Rect& area) {
        const SDL_Rect rect{area.left, area.top, area.Width(), area.Height()};
        const uint16_t* first = pixels + static_cast<size_t>(area.top) * width + area.left;
        void* target = nullptr;
        int targetPitch = 0;
        if (SDL_LockTexture(texture_, &rect, &target, &targetPitch) != 0) {
            ReportSdlError("SDL_LockTexture");
            return false;
        }
        const int converted =
            SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_RGB565, first,
                              width * kBytesPerFramePixel, textureFormat_, target, targetPitch);
        // Unlocked even when conversion failed, so the texture is never left locked.
        SDL_UnlockTexture(texture_);
        if (converted != 0) ReportSdlError("SDL_ConvertPixels");
        return converted == 0;
    }

    // Shows the texture, letter-boxed in black.
    void Redraw() {
        // The clear blackens the whole target, bars included; the copy with null rectangles then
        // fills only the logical area.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
        SDL_RenderClear(renderer_);
        if (texture_ && !textureStale_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    Uint32 textureFormat_ = 0;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    // The texture no longer holds the last frame (new, or lost with the render device): the
    // next present uploads everything.
    bool textureStale_ = true;
};

// ---- Window surface: changed rectangles scaled on the CPU and sent alone ----

class SurfacePresenter : public SdlPresenter {
  public:
    // Nothing can be drawn until Start has attached a surface.
    SurfacePresenter(SDL_Window* window, const std::string& why) : window_(window) {
        description_ = "window surface, changed rectangles only (" + why + ")";
    }

    // False when the window has no surface this path can write.
    bool Start(int frameWidth, int frameHeight) {
        // The kept frame starts black and fills in as presents arrive.
        frame_.assign(static_cast<size_t>(frameWidth) * frameHeight, 0);
        frameWidth_ = frameWidth;
        frameHeight_ = frameHeight;
        return Attach();
    }

    bool SetFrameSize(int width, int height) override {
        // An unchanged size keeps the surface and skips the full redraw.
        if (width == frameWidth_ && height == frameHeight_) return true;
        if (!Start(width, height)) return false;
        ShowWhole();
        return true;
    }

    // Changed areas are copied into frame_ before the surface is checked, so a later full redraw
    // from frame_ already shows them. Both buffers share the frame width, so one offset serves
    // source and copy.
    void Present(const uint16_t* pixels, int width, int height,
                 const std::vector<Rect>& changed) override {
        if ((width != frameWidth_ || height != frameHeight_) && !SetFrameSize(width, height))
            return;
        std::vector<Rect> areas;
        for (const Rect& area : changed) {
            const Rect clipped{std::max(area.left, 0), std::max(area.top, 0),
                               std::min(area.right, width), std::min(area.bottom, height)};
            if (clipped.Empty()) continue;
            for (int y = clipped.top; y < clipped.bottom; ++y) {
                const size_t at = static_cast<size_t>(y) * width + clipped.left;
                std::memcpy(frame_.data() + at, pixels + at,
                            static_cast<size_t>(clipped.Width()) * kBytesPerFramePixel);
            }
            areas.push_back(clipped);
        }
        // A replaced or resized surface is reattached and redrawn whole from frame_, which already
        // holds this frame's changes.
        if (!CurrentSurfaceFits()) {
            if (Attach()) ShowWhole();
            return;
        }
        if (areas.empty()) return;
        // Some surfaces must be locked before their pixels are touched; a failed lock drops this
        // frame from the screen, though frame_ keeps it.
        const bool mustLock = SDL_MUSTLOCK(surface_);
        if (mustLock && SDL_LockSurface(surface_) != 0) return;
        std::vector<SDL_Rect> sent;
        sent.reserve(areas.size());
        for (const Rect& area : areas) {
            // Each frame area is scaled into the surface; the window rectangle it covered is what
            // gets sent, and empty results are skipped.
            const Rect written = ScaleFrameArea(viewport_, frame_.data(), area, table_,
                                                static_cast<uint8_t*>(surface_->pixels),
                                                surface_->pitch, bytesPerPixel_);
            if (!written.Empty())
                sent.push_back({written.left, written.top, written.Width(), written.Height()});
        }
        if (mustLock) SDL_UnlockSurface(surface_);
        // Only the scaled rectangles go to the window system, not the whole surface.
        if (!sent.empty() &&
            SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size())) != 0)
            ReportSdlError("SDL_UpdateWindowSurfaceRects");
    }

    // A size change may bring a new surface, so it is reattached and redrawn whole. An exposure
    // with the same surface re-sends its pixels without rescaling.
    void Notice(const SDL_Event& event) override {
        if (IsWindowEvent(event, SDL_WINDOWEVENT_SIZE_CHANGED) ||
            IsWindowEvent(event, SDL_WINDOWEVENT_RESIZED)) {
            if (Attach()) ShowWhole();
        } else if (IsWindowEvent(event, SDL_WINDOWEVENT_EXPOSED)) {
            if (CurrentSurfaceFits())
                SDL_UpdateWindowSurface(window_);
            else if (Attach())
                ShowWhole();
        }
    }

    Point ToFrame(int windowX, int windowY) const override {
        return viewport_.ToFrame(windowX, windowY);
    }
    Point ToWindow(int frameX, int frameY) const override {
        return viewport_.ToWindowPoint(frameX, frameY);
    }
    // This path does no mapping of its own, so event positions arrive in window pixels and ToFrame
    // maps them through the viewport.
    bool EventsInFrameCoordinates() const override { return false; }

    // The surface holds what was last sent to the window, so it is read directly; a surface that
    // was replaced or resized is not read.
    bool ReadShown(std::vector<uint32_t>& pixels, int& width, int& height) override {
        if (!CurrentSurfaceFits()) return false;
        width = surface_->w;
        height = surface_->h;
        pixels.assign(static_cast<size_t>(width) * height, 0);
        return SDL_ConvertPixels(width, height, surface_->format->format, surface_->pixels,
                                 surface_->pitch, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                 width * 4) == 0;
    }

  private:
    // The window's surface may be replaced by SDL when the window changes size.
    bool CurrentSurfaceFits() const {
        // Both the pointer and the size are compared, since either may change when the window
        // does.
        SDL_Surface* now = SDL_GetWindowSurface(window_);
        return now && now == surface_ && now->w == windowWidth_ && now->h == windowHeight_;
    }

    // Fails on a missing surface, on pixels other than 2 or 4 bytes, or on a viewport that cannot
    // be used. The lookup table is rebuilt only when the surface's format differs from the one it
    // was built for.
    bool Attach() {
        surface_ = SDL_GetWindowSurface(window_);
        if (!surface_) {
            ReportSdlError("SDL_GetWindowSurface");
            return false;
        }
        bytesPerPixel_ = surface_->format->BytesPerPixel;
        if (bytesPerPixel_ != 2 && bytesPerPixel_ != 4) return false;
        if (surface_->format->format != tableFormat_) BuildTable(surface_->format->format);
        windowWidth_ = surface_->w;
        windowHeight_ = surface_->h;
        viewport_ = FrameViewport(frameWidth_, frameHeight_, windowWidth_, windowHeight_);
        return viewport_.Usable();
    }

    // Every 5-6-5 value converted once by SDL itself, so the pixels match the renderer path's.
    void BuildTable(Uint32 format) {
        // Every 16-bit value is laid out as one pixel, in kPixelTableSize / 256 rows of 256, so
        // one SDL conversion covers them all.
        std::vector<uint16_t> every(kPixelTableSize);
        for (size_t i = 0; i < kPixelTableSize; ++i)
            every[i] = static_cast<uint16_t>(i);
        table_.assign(kPixelTableSize, 0);
        constexpr int kTableRow = 256;
        constexpr int kTableRows = static_cast<int>(kPixelTableSize) / kTableRow;
        // Four-byte results land straight in table_; two-byte results go through a 16-bit buffer
        // and are copied entry by entry.
        if (bytesPerPixel_ == 4) {
            SDL_ConvertPixels(kTableRow, kTableRows, SDL_PIXELFORMAT_RGB565, every.data(),
                              kTableRow * kBytesPerFramePixel, format, table_.data(),
                              kTableRow * 4);
        } else {
            std::vector<uint16_t> narrow(kPixelTableSize);
            SDL_ConvertPixels(kTableRow, kTableRows, SDL_PIXELFORMAT_RGB565, every.data(),
                              kTableRow * kBytesPerFramePixel, format, narrow.data(),
                              kTableRow * 2);
            std::copy(narrow.begin(), narrow.end(), table_.begin());
        }
        // Recorded so Attach skips the rebuild while the format stays the same.
        tableFormat_ = format;
    }

    // The bars black and the whole frame shown, after the surface was (re)made.
    void ShowWhole() {
        // The whole surface is blackened, the whole frame scaled over it, then the whole surface
        // sent.
        SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
        const bool mustLock = SDL_MUSTLOCK(surface_);
        // A failed lock returns before anything is sent, leaving the window as it was.
        if (mustLock && SDL_LockSurface(surface_) != 0) return;
        ScaleFrameArea(viewport_, frame_.data(), {0, 0, frameWidth_, frameHeight_}, table_,
                       static_cast<uint8_t*>(surface_->pixels), surface_->pitch, bytesPerPixel_);
        if (mustLock) SDL_UnlockSurface(surface_);
        SDL_UpdateWindowSurface(window_);
    }

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    int bytesPerPixel_ = 0;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    // The frame as last shown, for redrawing the window after it changed size.
    std::vector<uint16_t> frame_;
    FrameViewport viewport_;
    PixelTable table_;
    Uint32 tableFormat_ = SDL_PIXELFORMAT_UNKNOWN;
};

// The presenter takes the renderer before SetFrameSize can fail; on failure its destructor
// destroys the renderer and null is returned.
std::unique_ptr<SdlPresenter> StartRenderer(SDL_Window* window, SDL_Renderer* renderer,
                                            const std::string& what, int width, int height) {
    auto presenter = std::make_unique<RendererPresenter>(window, renderer, what);
    if (!presenter->SetFrameSize(width, height)) return nullptr;
    return presenter;
}

} // namespace

std::unique_ptr<SdlPresenter> CreatePresenter(SDL_Window* window, int frameWidth, int frameHeight,
                                              PresentPath forced, const std::string& rendererMemory) {
    // The window surface must be the window system's own: SDL would otherwise put it on a
    // texture of a renderer, the very cost this path avoids.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::string what = "no renderer";
    std::string why = "chosen";
    // Forced WindowSurface skips the renderer entirely; Automatic asks MachineRendererVerdict
    // first, and a software verdict also skips making a renderer; otherwise the best renderer is
    // made and tested by DrawsInSoftware.
    bool software = forced == PresentPath::WindowSurface;
    if (forced == PresentPath::Automatic) {
        if (const std::optional<RendererVerdict> known = MachineRendererVerdict(rendererMemory);
            known && known->software) {
            software = true;
            why = known->what.empty() ? "no GPU device node" : known->what + " has no GPU";
        }
    }
    SDL_Renderer* renderer = nullptr;
    if (!software) {
        renderer = CreateBestRenderer(window);
        // A software renderer sends us to the surface path unless Renderer was forced; if no
        // renderer could be made, software stays false but the null renderer still falls through
        // to the surface path, described as "no renderer has no GPU".
        if (renderer) software = DrawsInSoftware(renderer, what) && forced != PresentPath::Renderer;
        why = what + " has no GPU";
    }
    if (renderer && !software) return StartRenderer(window, renderer, what, frameWidth, frameHeight);
    // A renderer not taken by StartRenderer is released here, so the surface path never has a
    // renderer on the same window.
    if (renderer) SDL_DestroyRenderer(renderer);

    auto surface = std::make_unique<SurfacePresenter>(window, why);
    if (surface->Start(frameWidth, frameHeight)) return surface;
    // No usable window surface: the renderer, whatever it runs on, is the only way left.
    renderer = CreateBestRenderer(window);
    if (!renderer) return nullptr;
    // The result is ignored; the call only fills `what` for the presenter's description.
    DrawsInSoftware(renderer, what);
    return StartRenderer(window, renderer, what, frameWidth, frameHeight);
}
