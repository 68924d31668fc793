#pragma once
// The file readers behind CImage32::LoadFromFile (core/image/image_import.h).

// Installs the TIFF reader and the PSD merged-image reader in the core's reader hooks; safe to call more
// than once.
void InstallImageReaders();
