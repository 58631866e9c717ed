// The composition of one video frame: the window picture through the zoom view, scaled to the frame
// size, with the highlight ring, the click ring, the pointer, the fading title card and the caption box
// drawn over it. A frame's key names everything it is made of, so a frame equal to the one before is a
// copy of it, neither drawn nor hashed again.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "record/recording.h"

namespace telvar::desktop {

// The key of the frame about to be made; advances the caption box's slide and clears an ended fade,
// as making the frame does.
std::string record_frame_key(Recording& recording);

// The window picture through the view, W × H, alpha 255; bilinear unless it is the plain copy.
std::vector<std::uint8_t> record_base_frame(const Recording& recording);

// Draws a premultiplied RGBA picture at (x, y) over an opaque frame at `opacity`, nearest sampling.
void record_draw_over(std::vector<std::uint8_t>& frame, std::uint32_t width, std::uint32_t height,
                      const RecordPicture& picture, std::int64_t x, std::int64_t y, float opacity);

// Whether the pointer's target comes within 12 × s pixels of the caption box at its low place.
bool record_caption_over_target(const Recording& recording, const CaptionBox& box);

// The caption box's top edge at its high place: `y_top`, moved where the box would cover one of the
// window's heading lines: to the nearest place, inside the frame, that is clear of them all (above a
// line when there is room, else below one); a box that fits no such place stays at `y_top`.
float record_caption_high_place(const Recording& recording, const CaptionBox& box);

// Appends one composed frame.
Result<std::monostate, std::string> record_compose_frame(Recording& recording);

// Eases the view to the square around `region` (none: the whole window) over the seconds.
Result<std::monostate, std::string> record_zoom(Recording& recording, const std::optional<RecordRect>& region,
                                                float seconds);
// The zoom's target view for a region.
RecordRect record_zoom_target(const std::optional<RecordRect>& region);

// Rings `region` for the seconds.
Result<std::monostate, std::string> record_highlight(Recording& recording, const RecordRect& region, float seconds);

// The pointer glides over 0.7 s to the element (fractions), rings it from halfway until 1.4 s after
// arriving, then clicks: near its right end for a text box that is typed into, else at its centre.
Result<std::monostate, std::string> record_pointer_glide(Recording& recording, const RecordRect& element,
                                                         bool typed_into);

// The highlight ring's opacity at frame f, or nothing when it is not shown.
std::optional<float> record_ring_opacity(const Recording& recording, std::uint64_t f);

}  // namespace telvar::desktop
