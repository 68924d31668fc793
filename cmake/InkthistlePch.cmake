# Precompiled headers for the user interface and its tests, whose unity batches each parse Qt's widgets, the
# standard library and our own most included headers again. With clang they are parsed once a target, and
# their templates instantiated once (-fpch-instantiate-templates). GCC restores its precompiled headers (120
# to 180 MB for these) in about the time it takes to parse them, so they are off by default there.
# INKTHISTLE_PCH=OFF compiles every source from the headers' text.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(_inkthistle_pch_default ON)
else()
  set(_inkthistle_pch_default OFF)
endif()
option(INKTHISTLE_PCH "Precompile the most included headers of the user interface and its tests"
  ${_inkthistle_pch_default})

# inkthistle_precompile(<target> <target_precompile_headers arguments>...): precompiled headers whatever
# INKTHISTLE_PCH says (the benchmarks share one, which pays under GCC too).
function(inkthistle_precompile target)
  target_precompile_headers(${target} ${ARGN})
  # clang stamps a precompiled header with its headers' times, so that each clean build would make a new
  # one and miss the compiler cache.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

# inkthistle_pch(<target> <header>...): the target's sources compile with the headers precompiled.
function(inkthistle_pch target)
  if(NOT INKTHISTLE_PCH OR NOT TARGET ${target})
    return()
  endif()
  inkthistle_precompile(${target} PRIVATE ${ARGN})
endfunction()

# The standard headers and core headers most of our sources include.
set(INKTHISTLE_PCH_STD <algorithm> <cmath> <cstdint> <cstring> <functional> <memory> <string> <vector>)
set(INKTHISTLE_PCH_CORE "${PROJECT_SOURCE_DIR}/core/image/image.h"
  "${PROJECT_SOURCE_DIR}/core/tile/tiled_image.h" "${PROJECT_SOURCE_DIR}/core/util/parallel_for.h")

# The headers most of the user interface's sources include: the standard library's, Qt's widgets and the
# records every window works on.
set(INKTHISTLE_PCH_WIDGETS ${INKTHISTLE_PCH_STD}
  <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout> <QLabel> <QLineEdit> <QMouseEvent> <QPainter> <QPushButton>
  <QSlider> <QString> <QVBoxLayout> <QWidget>
  "${PROJECT_SOURCE_DIR}/core/util/display_scale.h" "${PROJECT_SOURCE_DIR}/document/document.h"
  "${PROJECT_SOURCE_DIR}/canvas/app_core.h" "${PROJECT_SOURCE_DIR}/canvas/canvas_controller.h"
  "${PROJECT_SOURCE_DIR}/ui/main_window.h" "${PROJECT_SOURCE_DIR}/ui/canvas/widget_canvas.h")
