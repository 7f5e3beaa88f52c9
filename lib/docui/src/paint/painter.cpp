/*
 * Draws the shown documents of a context for one frame by walking the element tree and sending
 * triangles to the render interface. Context::Render makes a Painter, hands it the overlay list,
 * paints the documents, then the overlays on top. The recursive Paint carries position, transform,
 * clip and opacity down as arguments; the Painter itself keeps what the renderer was last told and
 * the buffers of the shape being built. Transform and scissor changes go through SetTransform and
 * SetClip, which skip repeats, so drawing code must not set either on the renderer directly.
 */
#include "box_geometry.h"
#include "layout_internal.h"

#include <docui/context.h>
#include <docui/core.h>
#include <docui/controls.h>
#include <docui/element_image.h>
#include <docui/font_engine.h>
#include <docui/text_shaper.h>

#include <algorithm>
#include <cmath>

namespace docui {

namespace {

// A clip rectangle in context coordinates, after transforms. With on false the edges mean nothing
// and nothing is clipped, which is what a plain {} gives.
struct Clip {
    bool on = false;
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Scales only the alpha, rounding to nearest: 255 at opacity 0.5 is 127.5 and becomes 128. The
// opacity must lie in 0 to 1 for the result to fit the byte; Paint and PaintOverlay clamp each
// factor to ensure it.
Colourb Fade(Colourb c, float opacity) {
    c.alpha = static_cast<uint8_t>(std::lround(c.alpha * opacity));
    return c;
}

// Paints one frame: every element's geometry is made and sent anew.
class Painter {
public:
    Painter(RenderInterface& render, Vector2i viewport) : render_(render) {
        // Boxes wholly outside the context or their clip send nothing.
        viewport_ = {true, 0, 0, static_cast<float>(viewport.x), static_cast<float>(viewport.y)};
        // Brings the renderer to the state that transform_identity_ and scissor_on_ start from. If
        // the two disagreed, the caches would skip calls that are needed.
        render_.SetTransform(nullptr);
        render_.EnableScissorRegion(false);
    }
    // Leaves the renderer without transform or scissor for whatever draws next.
    ~Painter() {
        if (!transform_identity_) render_.SetTransform(nullptr);
        if (scissor_on_) render_.EnableScissorRegion(false);
    }

    void Paint(Element* e, Vector2f position, const Matrix2D& parent_transform, const Clip& clip, float parent_opacity,
               int depth);

private:
    void SetTransform(const Matrix2D& m);
    void SetClip(const Clip& clip);
    void PaintBox(const ComputedValues& v, Vector2f position, Vector2f size, float opacity);
    void PaintText(ElementText* text, const ComputedValues& v, Vector2f position, float opacity);
    /// An img or svg: its texture over the content box, tinted by image-color.
    template <typename T> void PaintImage(T* image, const ComputedValues& v, Vector2f position, float opacity);
    /// A focused input's selection highlight and blinking caret, both under its text.
    void PaintEditing(ElementFormControlInput* input, const ComputedValues& v, Vector2f position, float opacity);
    void PaintRectangle(const Rectangle& r, Vector2f position, Colourb colour);

public:
    /// Overlays are skipped where they lie in the tree and painted last (PaintOverlay).
    void SetOverlays(std::vector<Element*> overlays) { overlays_ = std::move(overlays); }
    void PaintOverlay(Element* overlay);

private:
    std::vector<Element*> overlays_;
    // The overlay being drawn by PaintOverlay, the one entry of overlays_ that Paint lets through.
    Element* painting_overlay_ = nullptr;
    void Flush(TextureHandle texture);

    RenderInterface& render_;
    Clip viewport_;
    bool transform_identity_ = true;
    // Last matrix sent; stale while transform_identity_ is true.
    Matrix2D transform_;
    bool scissor_on_ = false;
    // Last region sent, as x, y, width, height. It is kept, but not in force, while the scissor is
    // off.
    int scissor_[4] = {0, 0, 0, 0};
    // Geometry of the shape being built. It must be empty between shapes, since the quads number
    // their vertices from 0.
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    TextGeometry text_;
};

void Painter::SetTransform(const Matrix2D& m) {
    if (m.IsIdentity()) {
        if (!transform_identity_) render_.SetTransform(nullptr);
        transform_identity_ = true;
        return;
    }
    // The flag is tested as well as the matrix: after a return to identity, transform_ still holds
    // the old matrix although the renderer no longer uses it.
    if (!transform_identity_ && m == transform_) return;
    float matrix[16];
    m.ToColumnMajor(matrix);
    render_.SetTransform(matrix);
    transform_ = m;
    transform_identity_ = false;
}

void Painter::SetClip(const Clip& clip) {
    if (!clip.on) {
        if (scissor_on_) render_.EnableScissorRegion(false);
        scissor_on_ = false;
        return;
    }
    // Rounds outwards so that a pixel partly inside the clip is kept: left 10.4 and right 20.2
    // give x 10 and width 21 - 10 = 11.
    const int x = static_cast<int>(std::floor(clip.left)), y = static_cast<int>(std::floor(clip.top));
    const int region[4] = {x, y, static_cast<int>(std::ceil(clip.right)) - x,
                           static_cast<int>(std::ceil(clip.bottom)) - y};
    if (!scissor_on_) render_.EnableScissorRegion(true);
    // After each enabling the region is sent even if it equals the last one, so nothing depends on
    // what the renderer remembers while the scissor is off.
    if (!scissor_on_ || !std::equal(region, region + 4, scissor_)) {
        render_.SetScissorRegion(region[0], region[1], region[2], region[3]);
        std::copy(region, region + 4, scissor_);
    }
    scissor_on_ = true;
}

void Painter::Flush(TextureHandle texture) {
    // The translation is zero because the vertices already hold full positions; only the transform
    // set on the renderer still applies to them.
    if (!indices_.empty())
        render_.RenderGeometry(vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                               static_cast<int>(indices_.size()), texture, {0, 0});
    vertices_.clear();
    indices_.clear();
}

void Painter::PaintBox(const ComputedValues& v, Vector2f position, Vector2f size, float opacity) {
    // Widths and colours run top, right, bottom, left; radii run clockwise from the top left
    // corner.
    detail::BoxPaint box;
    box.position = position;
    box.size = size;
    box.border_width[0] = v.border_top_width;
    box.border_width[1] = v.border_right_width;
    box.border_width[2] = v.border_bottom_width;
    box.border_width[3] = v.border_left_width;
    box.border_colour[0] = Fade(v.border_top_color, opacity);
    box.border_colour[1] = Fade(v.border_right_color, opacity);
    box.border_colour[2] = Fade(v.border_bottom_color, opacity);
    box.border_colour[3] = Fade(v.border_left_color, opacity);
    box.radius[0] = v.border_top_left_radius.Resolve(size.x);
    box.radius[1] = v.border_top_right_radius.Resolve(size.x);
    box.radius[2] = v.border_bottom_right_radius.Resolve(size.x);
    box.radius[3] = v.border_bottom_left_radius.Resolve(size.x);
    box.background = Fade(v.background_color, opacity);
    // Must come before the geometry, which is built from the snapped box.
    detail::SnapToPixels(box);
    detail::GenerateBoxGeometry(box, vertices_, indices_);
    Flush(0);
}

void Painter::PaintText(ElementText* text, const ComputedValues& v, Vector2f position, float opacity) {
    const auto& fragments = text->GetFragments();
    if (fragments.empty()) return;
    const TextStyle style = TextStyle::FromComputedValues(v);
    if (style.font == 0) return;
    const Colourb colour = Fade(v.color, opacity);
    if (colour.alpha == 0) return;
    // All fragments are gathered into one geometry and sent together. Each is placed by its
    // baseline: an element at y 100 with a fragment at 20 and a baseline of 14 writes at y 134.
    text_.Reset();
    for (const TextFragment& f : fragments)
        FontEngine::GenerateString(style.font, f.text,
                                   {position.x + f.position.x, position.y + f.position.y + f.baseline}, colour,
                                   style.letter_spacing, f.space_extra, text_);
    text_.Render(render_, {0, 0});
}

void Painter::PaintRectangle(const Rectangle& r, Vector2f position, Colourb colour) {
    // The negated comparisons also turn away NaN sizes. Returning before the first push leaves the
    // shared buffers empty.
    if (colour.alpha == 0 || !(r.size.x > 0) || !(r.size.y > 0)) return;
    const float x0 = position.x + r.Left(), y0 = position.y + r.Top();
    const float x1 = x0 + r.size.x, y1 = y0 + r.size.y;
    vertices_.push_back({{x0, y0}, colour, {0, 0}});
    vertices_.push_back({{x1, y0}, colour, {0, 0}});
    vertices_.push_back({{x1, y1}, colour, {0, 0}});
    vertices_.push_back({{x0, y1}, colour, {0, 0}});
    // Two triangles that share the diagonal from top left to bottom right.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(i);
    Flush(0);
}

void Painter::PaintEditing(ElementFormControlInput* input, const ComputedValues& v, Vector2f position, float opacity) {
    // Equal ends mean an empty selection. The highlight goes first so that the caret shows over
    // it; Paint reaches the children only afterwards.
    if (input->GetSelectionBegin() != input->GetSelectionEnd())
        PaintRectangle(input->GetSelectionRectangle(), position,
                       Fade(ElementFormControlInput::kSelectionColour, opacity));
    if (input->IsCaretVisible()) PaintRectangle(input->GetCaretRectangle(), position, Fade(v.color, opacity));
}

void Painter::PaintOverlay(Element* overlay) {
    // Above everything, outside its ancestors' clipping, with their opacity and transforms.
    float opacity = 1;
    // Gathers what the recursion would have passed down: ancestors at 0.5 and 0.8 give 0.4. The
    // overlay's own opacity and transform are left out because Paint applies them itself.
    for (Element* a = overlay->GetParentNode(); a; a = a->GetParentNode())
        opacity *= std::clamp(a->GetComputedValues().opacity, 0.0f, 1.0f);
    const Matrix2D parent = overlay->GetParentNode() ? overlay->GetParentNode()->GetAccumulatedTransform() : Matrix2D();
    // Lets this element past the overlay test in Paint. Another overlay nested inside it is still
    // skipped there and waits for its own turn.
    painting_overlay_ = overlay;
    Paint(overlay, overlay->GetAbsoluteOffset(BoxArea::Border), parent, {}, opacity, 0);
    painting_overlay_ = nullptr;
}

template <typename T>
void Painter::PaintImage(T* image, const ComputedValues& v, Vector2f position, float opacity) {
    TextureHandle texture = 0;
    Vector2i dimensions;
    const Colourb tint = Fade(v.image_color, opacity);
    // A tint with zero alpha skips the GetTexture call altogether.
    if (tint.alpha == 0 || !image->GetTexture(texture, dimensions)) return;
    const Box& box = image->GetBox();
    const Vector2f offset = box.GetPosition(BoxArea::Content), size = box.GetSize(BoxArea::Content);
    if (!(size.x > 0) || !(size.y > 0)) return;
    const float x0 = position.x + offset.x, y0 = position.y + offset.y, x1 = x0 + size.x, y1 = y0 + size.y;
    // Texture coordinates run from 0 to 1 on both axes, so the whole texture is stretched over the
    // content box.
    vertices_.push_back({{x0, y0}, tint, {0, 0}});
    vertices_.push_back({{x1, y0}, tint, {1, 0}});
    vertices_.push_back({{x1, y1}, tint, {1, 1}});
    vertices_.push_back({{x0, y1}, tint, {0, 1}});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(i);
    Flush(texture);
}

// Whether a border box lies wholly outside the clip (scrolled out of view): then it sends nothing.
bool OutsideClip(const Clip& clip, const Matrix2D& transform, Vector2f position, Vector2f size) {
    // Compares the bounds of the four transformed corners, so a rotated box may be kept though no
    // part of it shows; the test errs only towards drawing. Touching edges count as outside: a box
    // ending at x 50 is dropped by a clip that starts at 50.
    if (!clip.on) return false;
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    for (Vector2f corner : {position, Vector2f{position.x + size.x, position.y},
                            Vector2f{position.x + size.x, position.y + size.y}, Vector2f{position.x, position.y + size.y}}) {
        const Vector2f q = transform.Apply(corner);
        left = std::min(left, q.x), top = std::min(top, q.y), right = std::max(right, q.x), bottom = std::max(bottom, q.y);
    }
    return right <= clip.left || left >= clip.right || bottom <= clip.top || top >= clip.bottom;
}

bool IsScrollbar(const Element* e) {
    const std::string& tag = e->GetTagName();
    return tag == "scrollbarvertical" || tag == "scrollbarhorizontal";
}

void Painter::Paint(Element* e, Vector2f position, const Matrix2D& parent_transform, const Clip& clip,
                    float parent_opacity, int depth) {
    // The depth limit bounds the recursion. An element that is not rendered takes its whole
    // subtree with it.
    if (depth > detail::kMaxLayoutDepth || !e->IsRendered()) return;
    if (e != painting_overlay_ && std::find(overlays_.begin(), overlays_.end(), e) != overlays_.end()) return;
    const ComputedValues& v = e->GetComputedValues();
    // Opacity multiplies down the tree, so 0.5 inside 0.5 paints at 0.25. At zero the subtree is
    // dropped, as no descendant could raise it again.
    const float opacity = parent_opacity * std::clamp(v.opacity, 0.0f, 1.0f);
    if (!(opacity > 0)) return;
    const Vector2f size = e->GetBox().GetSize(BoxArea::Border);
    Matrix2D transform = parent_transform;
    if (v.transform) transform = transform * detail::LocalTransform(v, position, size);

    // A hidden or off-screen element skips only its own drawing. Its children are still visited,
    // since a child may be visible itself or lie outside its parent's box. Elements that draw
    // nothing cause no transform or scissor calls.
    if (v.visibility == Style::Visibility::Visible && !OutsideClip(clip, transform, position, size) &&
        !OutsideClip(viewport_, transform, position, size)) {
        SetTransform(transform);
        SetClip(clip);
        if (e->IsTextNode()) {
            PaintText(static_cast<ElementText*>(e), v, position, opacity);
        } else {
            PaintBox(v, position, size, opacity);
            if (auto* image = dynamic_cast<ElementImage*>(e)) PaintImage(image, v, position, opacity);
            else if (auto* svg = dynamic_cast<ElementSvg*>(e)) PaintImage(svg, v, position, opacity);
            else if (auto* input = dynamic_cast<ElementFormControlInput*>(e);
                     input && input->IsEditable() && input->IsPseudoClassSet("focus"))
                PaintEditing(input, v, position, opacity);
        }
    }

    Clip child_clip = clip;
    if (detail::ClipsContent(e, v)) {
        // The client area, as an axis-aligned rectangle in the context after the transform; a
        // field's text shows between its paddings.
        const Vector2f p = e->GetBox().GetPosition(BoxArea::Padding);
        float l = position.x + p.x, r = l + e->GetClientWidth();
        const float t = position.y + p.y, b = t + e->GetClientHeight();
        if (dynamic_cast<ElementFormControlInput*>(e) != nullptr) {
            l = position.x + e->GetBox().GetPosition(BoxArea::Content).x;
            r = l + e->GetBox().GetSize(BoxArea::Content).x;
        }
        // Starts inverted so that the first corner sets all four edges. The scissor is an
        // axis-aligned rectangle, so rotated content is clipped to the bounds of its area, not to
        // its slanted edges.
        Clip own{true, 1e30f, 1e30f, -1e30f, -1e30f};
        for (Vector2f corner : {Vector2f{l, t}, Vector2f{r, t}, Vector2f{r, b}, Vector2f{l, b}}) {
            const Vector2f q = transform.Apply(corner);
            own.left = std::min(own.left, q.x), own.top = std::min(own.top, q.y);
            own.right = std::max(own.right, q.x), own.bottom = std::max(own.bottom, q.y);
        }
        // Nested clips can only shrink: 0 to 100 inside 50 to 200 leaves 50 to 100.
        if (child_clip.on) {
            own.left = std::max(own.left, child_clip.left), own.top = std::max(own.top, child_clip.top);
            own.right = std::min(own.right, child_clip.right), own.bottom = std::min(own.bottom, child_clip.bottom);
        }
        if (!(own.right > own.left) || !(own.bottom > own.top)) return; // nothing inside can show
        child_clip = own;
    }

    // In-flow children in tree order, then positioned ones, then the parts layout made
    // (scrollbars), so that focus rings, overlays and placed icons lie above their parent.
    const int count = e->GetNumChildren(true), dom = e->GetNumChildren(false);
    const Vector2f scroll{e->GetScrollLeft(), e->GetScrollTop()};
    for (int pass = 0; pass < 3; ++pass) {
        // Children from dom up to count are the ones layout made, and the third pass takes them
        // unfiltered. The first two passes split the rest, with text nodes counted as
        // unpositioned.
        for (int i = pass == 2 ? dom : 0; i < (pass == 2 ? count : dom); ++i) {
            Element* c = e->GetChild(i);
            if (pass < 2) {
                const bool positioned =
                    !c->IsTextNode() && c->GetComputedValues().position != Style::Position::Static;
                if (positioned != (pass == 1)) continue;
            }
            Vector2f child = c->GetRelativeOffset(BoxArea::Border);
            child.x += position.x;
            child.y += position.y;
            // Scrollbars stay put while content moves against the scroll offset: with 30 scrolled,
            // a child at 100 is drawn at 70.
            if (!IsScrollbar(c)) {
                child.x -= scroll.x;
                child.y -= scroll.y;
            }
            Paint(c, child, transform, child_clip, opacity, depth + 1);
        }
    }
}

} // namespace

void Context::Render() {
    RenderInterface* render = GetRenderInterface();
    if (!render) return;
    Painter painter(*render, dimensions_);
    // The same list serves the skipping and the final loop, so what is left out of the tree walk
    // is what gets painted at the end.
    std::vector<Element*> overlays = GetOverlays();
    painter.SetOverlays(overlays);
    for (const auto& document : documents_) {
        if (!document->IsShown()) continue;
        painter.Paint(document.get(), document->GetRelativeOffset(BoxArea::Border), {}, {}, 1.0f, 0);
    }
    // Runs after the last document, so an overlay also covers documents that follow its own. Later
    // entries cover earlier ones.
    for (Element* overlay : overlays) painter.PaintOverlay(overlay);
}

} // namespace docui
