#pragma once
// The video export's frames: every frame of the document's animation (the base layer under each when the
// animation has one) flattened onto the export colour and converted to a picture. The frames render as tasks
// on the thread pool, each writing only its own picture; the caller waits for all.

#include <QImage>

#include <vector>

class CDocument;

// False when a frame could not be had (memory); pictures is then empty.
bool RenderAnimationPictures(CDocument& doc, std::vector<QImage>& pictures);
