# The status images as pictures at the sizes panels and menus ask for, drawn from their SVG at build
# time. Shipping pictures keeps the SVG renderer (QtSvg and its plugins, about half a megabyte once
# loaded) out of an idle Wickerlane: only the icons of applications drawn as SVG ever load it.
# Sets WL_STATUS_IMAGE_RESOURCES to the compiled resources, named "status_images" for
# Q_INIT_RESOURCE, each picture at ":/wickerlane/status/<name>/<side>.png".
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(WL_STATUS_IMAGE_NAMES enable disable blacklist)
# The sizes trays and menus commonly ask for, at 1x and 2x: a picture is scaled down to the size
# asked for, and only a tray larger than the largest scales it up.
set(WL_STATUS_IMAGE_SIDES 16 20 22 24 28 32 40 44 48 56 64 96)
set(status_dir ${CMAKE_CURRENT_BINARY_DIR}/status_images)
set(status_pictures)
set(status_entries)
foreach(name ${WL_STATUS_IMAGE_NAMES})
  set(drawing ${CMAKE_CURRENT_LIST_DIR}/${name}.svg)
  foreach(side ${WL_STATUS_IMAGE_SIDES})
    set(picture ${status_dir}/${name}/${side}.png)
    add_custom_command(
      OUTPUT ${picture}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${status_dir}/${name}
      COMMAND ${RSVG_CONVERT} --width ${side} --height ${side} --keep-aspect-ratio
              --output ${picture} ${drawing}
      DEPENDS ${drawing}
      VERBATIM)
    list(APPEND status_pictures ${picture})
    string(APPEND status_entries "    <file>${name}/${side}.png</file>\n")
  endforeach()
endforeach()
set(status_qrc ${status_dir}/status_images.qrc)
file(CONFIGURE OUTPUT ${status_qrc} CONTENT
  "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/wickerlane/status\">\n${status_entries}  </qresource>\n</RCC>\n")
# rcc's step depends on the files the list names, so the pictures are drawn before it runs.
qt6_add_resources(WL_STATUS_IMAGE_RESOURCES ${status_qrc})
