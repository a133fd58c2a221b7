/*
 * Paints the game's interface into an ImGui draw list. Paint walks the elements of the
 * UiEventSystem in their order, flips their corners from y up to y down, and hands each to
 * PaintImage or PaintText; the draw calls of the ImmediateGui follow, so they lie on top. Images
 * become textured triangle fans through Polygon, and both kinds of text go through TextInBox.
 * Nothing reaches the screen here: the list is only filled, and its callbacks run when it is
 * rendered.
 */
#include "engine/window/UiPainter.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/window/GlApi.h"
#include "engine/window/GpuTextureCache.h"

namespace engine {
namespace {
// The clamp matters because IM_COL32 packs by shifting, so a value over 255 would spill into the
// next channel. Adding 0.5 rounds: 0.5 becomes 128.
ImU32 ToImColor(glm::vec4 c) {
    c = glm::clamp(c, glm::vec4(0), glm::vec4(1));
    return IM_COL32(static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                    static_cast<int>(c.b * 255 + 0.5f), static_cast<int>(c.a * 255 + 0.5f));
}

// Widened to pointer size first, since the texture name is narrower than the pointer it is carried
// in.
ImTextureID ToImTexture(GLuint name) { return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(name)); }

// Triangles of a convex polygon given in ImGui pixels with texture coordinates.
void Polygon(ImDrawList& list, ImTextureID texture, const std::vector<ImVec2>& pos, const std::vector<ImVec2>& uv,
             ImU32 color) {
    // Fewer than three points make no triangle, and the index count below would drop to zero or
    // less.
    if (pos.size() < 3) return;
    // Has to come before the reserve, which adds its indices to the current draw command; a
    // texture change starts a new command.
    list.PushTextureID(texture);
    int n = static_cast<int>(pos.size());
    // Exactly this many must be written afterwards: four points take 6 indices and 4 vertices.
    list.PrimReserve((n - 2) * 3, n);
    // Read before the vertices are written, because each write moves the list's counter on.
    ImDrawIdx base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
    for (int i = 0; i < n; ++i) list.PrimWriteVtx(pos[static_cast<size_t>(i)], uv[static_cast<size_t>(i)], color);
    // A fan around point 0: four points give (0,1,2) and (0,2,3). The first point must therefore
    // see all the others.
    for (int i = 1; i + 1 < n; ++i) {
        list.PrimWriteIdx(base);
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
    }
    list.PopTextureID();
}

// Runs while the list is rendered, between its draw commands. The user data is only a flag: null
// turns blending off, anything else turns it on.
void SetBlend(const ImDrawList*, const ImDrawCmd* cmd) {
    if (cmd->UserCallbackData) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
}
}  // namespace

// Returns how many images and texts were handled; fully transparent elements, other kinds of
// graphic and immediate calls are not counted.
int UiPainter::Paint(ImDrawList& list, glm::vec2 screen) {
    drawn = 0;
    Runtime& rt = Runtime::Current();
    if (auto* events = rt.FindSystem<UiEventSystem>()) {
        for (const UiElement& e : events->Elements()) {
            Graphic* g = e.graphic;
            glm::vec4 color = g->DrawColor(e.group.alpha);
            if (color.a <= 0.0f) continue;
            glm::vec3 c3[4];
            g->GetRectTransform().GetWorldCorners(c3);
            glm::vec2 corners[4];
            // On a screen 1080 high, y = 100 becomes 980. The order of the corners stays the same,
            // so index 0 is still the element's lower left.
            for (int i = 0; i < 4; ++i) corners[i] = glm::vec2(c3[i].x, screen.y - c3[i].y);  // ImGui pixels
            if (auto* image = dynamic_cast<Image*>(g)) PaintImage(list, *image, corners, color);
            else if (auto* text = dynamic_cast<Text*>(g)) PaintText(list, *text, corners, color);
            else continue;
            ++drawn;
        }
    }
    if (auto* gui = rt.FindSystem<ImmediateGui>())
        for (const GuiDrawCall& call : gui->Calls()) PaintGuiCall(list, call);
    return drawn;
}

void UiPainter::PaintImage(ImDrawList& list, Image& image, const glm::vec2 (&corners)[4], glm::vec4 color) {
    // corners: lower left, upper left, upper right, lower right (of the element), in ImGui pixels.
    glm::vec2 uv0(0, 0), uv1(1, 1);  // texture coordinates of the lower-left and upper-right corners
    // White times the colour gives a plain rectangle for an image without a usable sprite.
    GLuint tex = textures.White();
    glm::vec2 ll = corners[0], ul = corners[1], ur = corners[2], lr = corners[3];
    if (image.sprite && image.sprite->texture && image.sprite->texture->Width() > 0) {
        const Texture& t = *image.sprite->texture;
        tex = textures.Get(image.sprite->texture);
        glm::vec4 r = image.sprite->rect;
        // A sprite rectangle without a size stands for the whole texture.
        if (r.z <= 0 || r.w <= 0) r = {0, 0, static_cast<float>(t.Width()), static_cast<float>(t.Height())};
        glm::vec2 size(static_cast<float>(t.Width()), static_cast<float>(t.Height()));
        // Pixels to 0..1: a rect at (64, 0) of 32 x 32 in a 128 x 64 texture spans u 0.5 to 0.75
        // and v 0 to 0.5.
        uv0 = glm::vec2(r.x, r.y) / size;
        uv1 = glm::vec2(r.x + r.z, r.y + r.w) / size;
        if (image.preserveAspect && r.w > 0) {
            // Shrinks the drawn rectangle about its centre to the sprite's proportions.
            glm::vec2 across = lr - ll, up = ul - ll;
            float w = glm::length(across), h = glm::length(up);
            float want = r.z / r.w;
            glm::vec2 centre = (ll + ur) * 0.5f;
            if (w > 0 && h > 0) {
                float sw = 1, sh = 1;
                // Only the side that is too long shrinks. A 200 x 100 box with a square sprite has
                // w / h = 2 > 1, so sw = 1 * 100 / 200 = 0.5 and the image is 100 x 100.
                if (w / h > want) sw = want * h / w;
                else sh = w / (want * h);
                across *= sw;
                up *= sh;
                // Rebuilt from the centre along the element's own edges, so a rotated element
                // keeps its angle.
                ll = centre - across * 0.5f - up * 0.5f;
                lr = ll + across;
                ul = ll + up;
                ur = ll + across + up;
            }
        }
    }
    // Maps the element's unit square to the screen, after any shrinking above. uvAt takes the same
    // s and t, so a partial fill crops the picture rather than squeezing it.
    auto at = [&](float s, float t) { return ll + (lr - ll) * s + (ul - ll) * t; };  // s across, t up
    auto uvAt = [&](float s, float t) { return ImVec2(uv0.x + (uv1.x - uv0.x) * s, uv0.y + (uv1.y - uv0.y) * t); };
    ImU32 col = ToImColor(color);
    auto quad = [&](float s0, float t0, float s1, float t1) {
        std::vector<ImVec2> p, uv;
        for (auto [s, t] : {std::pair{s0, t0}, {s0, t1}, {s1, t1}, {s1, t0}}) {
            glm::vec2 q = at(s, t);
            p.emplace_back(q.x, q.y);
            uv.push_back(uvAt(s, t));
        }
        Polygon(list, ToImTexture(tex), p, uv, col);
    };
    float fill = image.FillAmount();
    // A full fill of any method is the plain quad, so the code below only sees fills between 0 and
    // 1.
    if (image.type != Image::Type::Filled || fill >= 1.0f) {
        quad(0, 0, 1, 1);
        return;
    }
    if (fill <= 0.0f) return;
    switch (image.fillMethod) {
        case Image::FillMethod::Horizontal:
            // Origin 1 fills from the far side: a fill of 0.25 covers s from 0.75 to 1.
            if (image.fillOrigin == 1) quad(1 - fill, 0, 1, 1);
            else quad(0, 0, fill, 1);
            return;
        case Image::FillMethod::Vertical:
            if (image.fillOrigin == 1) quad(0, 1 - fill, 1, 1);
            else quad(0, 0, 1, fill);
            return;
        default: break;
    }
    // Radial fills: a fan about the centre (Radial360), a bottom-edge midpoint (Radial180) or a
    // corner (Radial90), sweeping fill of the method's whole angle from the origin's side.
    float sweep = image.fillMethod == Image::FillMethod::Radial360 ? 360.0f
                  : image.fillMethod == Image::FillMethod::Radial180 ? 180.0f : 90.0f;
    glm::vec2 centre(0.5f, 0.5f);
    float start = 90.0f;  // degrees, 0 along +s, counter-clockwise, in the element's own square
    if (image.fillMethod == Image::FillMethod::Radial360) {
        static const float starts[4] = {270.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
        // The clamp keeps an origin out of range from reading past the table.
        start = starts[std::clamp(image.fillOrigin, 0, 3)];
    } else if (image.fillMethod == Image::FillMethod::Radial180) {
        static const glm::vec2 pivots[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        // Each start angle lies along the edge that holds the pivot. Clockwise from the bottom
        // midpoint, the sweep goes from 180 degrees over 90 at the top to 0.
        static const float starts180[4] = {180.0f, 90.0f, 0.0f, 270.0f};
        centre = pivots[std::clamp(image.fillOrigin, 0, 3)];
        start = starts180[std::clamp(image.fillOrigin, 0, 3)];
    } else {
        static const glm::vec2 pivots[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        static const float starts90[4] = {90.0f, 0.0f, 270.0f, 180.0f};
        centre = pivots[std::clamp(image.fillOrigin, 0, 3)];
        start = starts90[std::clamp(image.fillOrigin, 0, 3)];
    }
    float dir = image.fillClockwise ? -1.0f : 1.0f;
    // One step for at most 6 degrees, and never fewer than two: half of a full circle is 180 / 6 =
    // 30 steps.
    int steps = std::max(2, static_cast<int>(std::ceil(fill * sweep / 6.0f)));
    std::vector<ImVec2> p, uv;
    glm::vec2 q = at(centre.x, centre.y);
    p.emplace_back(q.x, q.y);
    uv.push_back(uvAt(centre.x, centre.y));
    // Inclusive, so the steps have a rim point at both ends of the sweep.
    for (int i = 0; i <= steps; ++i) {
        float a = glm::radians(start + dir * sweep * fill * static_cast<float>(i) / static_cast<float>(steps));
        glm::vec2 d(std::cos(a), std::sin(a));
        // Out from the centre to the edge of the unit square.
        float reach = 1e9f;
        // Takes the nearer of the two sides the ray heads for. From (0.5, 0.5) at 30 degrees: 0.5
        // / 0.866 = 0.577 across and 0.5 / 0.5 = 1 up, so it meets the right side at about (1,
        // 0.79). An axis the ray barely moves along is skipped, to avoid dividing by almost zero.
        for (int k = 0; k < 2; ++k)
            if (std::abs(d[k]) > 1e-6f) reach = std::min(reach, ((d[k] > 0 ? 1.0f : 0.0f) - centre[k]) / d[k]);
        glm::vec2 st = glm::clamp(centre + d * reach, glm::vec2(0), glm::vec2(1));
        glm::vec2 e = at(st.x, st.y);
        p.emplace_back(e.x, e.y);
        uv.push_back(uvAt(st.x, st.y));
    }
    // Every triangle of the fan has the centre as a corner, so sweeps past half a turn draw too.
    Polygon(list, ToImTexture(tex), p, uv, col);
}

void UiPainter::TextInBox(ImDrawList& list, const std::string& text, glm::vec2 min, glm::vec2 max, float size,
                          int anchor, glm::vec4 color, bool useBold) {
    if (text.empty() || size <= 0) return;
    // Falls back from bold to regular to ImGui's current font, so text is drawn even when no font
    // was set.
    ImFont* font = useBold && bold ? bold : regular ? regular : ImGui::GetFont();
    // Kept at 1 or more because ImGui takes a wrap width of 0 to mean no wrapping.
    float wrap = std::max(1.0f, max.x - min.x);
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, wrap, begin, end);
    // Anchor 5 is column 2, row 1: middle right.
    int column = anchor % 3, row = anchor / 3;  // TextAnchor order: upper/middle/lower x left/centre/right
    // Centred in a box from 100 to 300, text 80 wide starts at (100 + 300 - 80) / 2 = 160.
    float x = column == 0 ? min.x : column == 1 ? (min.x + max.x - extent.x) * 0.5f : max.x - extent.x;
    float y = row == 0 ? min.y : row == 1 ? (min.y + max.y - extent.y) * 0.5f : max.y - extent.y;
    // Wrapped text is placed as one block: its lines all start at the block's left edge.
    list.AddText(font, size, ImVec2(std::round(x), std::round(y)), ToImColor(color), begin, end, wrap);
}

// The text gets the upright box around the four corners, as ImGui draws it unrotated. Minimum and
// maximum are taken over all corners because the y flip changed which one is on top.
void UiPainter::PaintText(ImDrawList& list, Text& text, const glm::vec2 (&corners)[4], glm::vec4 color) {
    glm::vec2 lo = glm::min(glm::min(corners[0], corners[1]), glm::min(corners[2], corners[3]));
    glm::vec2 hi = glm::max(glm::max(corners[0], corners[1]), glm::max(corners[2], corners[3]));
    TextInBox(list, text.text, lo, hi, static_cast<float>(std::max(text.fontSize, 1)), static_cast<int>(text.alignment),
              color, false);
    // A focused input field shows where typing goes.
    if (auto* field = text.GetGameObject().GetComponentInParent<InputField>();
        field && field->IsFocused() && field->textComponent.Get() == &text) {
        float size = static_cast<float>(std::max(text.fontSize, 1));
        ImFont* font = regular ? regular : ImGui::GetFont();
        // A wrap width of 0 measures the text as one line, in the font TextInBox picks when bold
        // is off.
        ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.text.c_str());
        // Two pixels past the text, but held inside the right edge when the text is longer than
        // the box.
        float x = std::min(lo.x + extent.x + 2, hi.x - 2);
        list.AddLine(ImVec2(x, (lo.y + hi.y - size) * 0.5f), ImVec2(x, (lo.y + hi.y + size) * 0.5f), ToImColor(color), 2);
    }
}

// The rectangle is used as it comes, with y running down, so unlike the elements above it is not
// flipped.
void UiPainter::PaintGuiCall(ImDrawList& list, const GuiDrawCall& call) {
    glm::vec2 min(call.rect.x, call.rect.y), max(call.rect.x + call.rect.width, call.rect.y + call.rect.height);
    if (call.kind == GuiDrawCall::Kind::Label) {
        TextInBox(list, call.text, min, max, static_cast<float>(std::max(call.style.fontSize, 1)),
                  static_cast<int>(call.style.alignment), call.style.textColor, call.style.bold);
        return;
    }
    // The switch is queued in the list, so it takes effect just before this image; the matching
    // callback below turns blending on again for whatever follows.
    if (!call.alphaBlend) list.AddCallback(SetBlend, nullptr);
    // Texture rows run bottom up, ImGui's rectangles top down.
    list.AddImage(ToImTexture(textures.Get(call.texture)), ImVec2(min.x, min.y), ImVec2(max.x, max.y), ImVec2(0, 1),
                  ImVec2(1, 0));
    // The value is never followed as a pointer; it only has to differ from null.
    if (!call.alphaBlend) list.AddCallback(SetBlend, reinterpret_cast<void*>(1));
}

}  // namespace engine
