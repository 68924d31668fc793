#pragma once
// The frames of a new animation document, made with the document's own layer commands.

class CDocument;

// Frames on a document that holds its one first layer: without folders that layer is the first frame and
// frames - 1 32-bit layers follow above it; with folders the first layer goes and every frame is a folder
// "Frame n" holding one layer "Layer". Adding stops when the layer list is full; the frames made so far
// stay. The number of frames added.
int addAnimationFrames(CDocument& document, int frames, bool folderPerFrame);
