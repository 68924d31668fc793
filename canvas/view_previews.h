#pragma once
// The document's flattened picture through a temporary view: installed in the compositor's hook table so
// that CDocument::FlattenToImage (the stored thumbnail among others) composes from the pyramid levels.

void InstallViewPreviews();
