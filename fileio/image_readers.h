#pragma once
// The file readers behind CImage32::LoadFromFile (core/image/image_import.h).

// Installs the TIFF reader in the core's reader hooks; safe to call more than once. PSD files stay refused
// until the PSD merged-image reader is installed beside it.
void InstallImageReaders();
