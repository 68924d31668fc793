#pragma once
// The manuscript page presets of comic pages: finish line (the trimmed page) and safe line, in centimetres.

struct TComicPageSize {
    double outerWidth;
    double outerHeight;
    double innerWidth;
    double innerHeight;
};

constexpr TComicPageSize ComicPageSizeA4 = {21.0, 29.7, 18.0, 26.8};
constexpr TComicPageSize ComicPageSizeA5 = {14.8, 21.0, 12.5, 18.0};
constexpr TComicPageSize ComicPageSizeB4 = {25.7, 36.4, 21.2, 30.0};
constexpr TComicPageSize ComicPageSizeB5 = {18.2, 25.7, 14.9, 21.9};
