#pragma once

#include "bench_pixels.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "tulvane/tulvane_message_colors.h"

// An incoming bubble of a line or more covers thousands of pixels; a list that draws nothing has none.
inline constexpr int kBubblePixels = 500;

// Pixels of the incoming bubble's colour in a grab of `row`'s part of the list's viewport.
inline int bubblePixels(vesk::MessageListView &view, int row)
{
    const QRect area(0, view.rowTop(row) - view.scrollValue(), view.viewport()->width(), view.rowHeight(row));
    return pixelsOfColour(grabOf(view.viewport(), area), vesk::tulvane::messageColors::incomingBubble);
}
