#pragma once
// Vector pictures of the menu buttons drawn once per size: a picture drawn at a size is kept as a
// raster in the data home's cache folder, and the next start of the shell draws that raster instead
// of playing the picture file again (its shapes, and its texts with the fonts they load). A
// raster is found by a key naming the picture file with its length and time of change, the
// rectangle drawn and the pixel ratio, so a changed picture or size is drawn afresh.

#include <QImage>
#include <QRectF>
#include <functional>
#include <string>

class QPainter;

namespace zephra::shell {

// Cache/Pictures in the data home.
std::string PictureCacheFolder();

// The picture FILE as DRAW paints it into DEST (logical coordinates, at the pixel ratio DPR), as
// an image covering dest.toAlignedRect(): the cached raster when there is one, else drawn and
// stored. A cache that cannot be read or written only means drawing afresh.
QImage PictureRaster(const std::string& file, const QRectF& dest, qreal dpr, const std::function<void(QPainter&)>& draw);

// The same for a raster whose size only the drawing knows: the image DRAW returns for the picture
// FILE, kept under the picture's identity and WHAT (which names everything else the image
// depends on, such as its height); a null image is not kept.
QImage PictureRaster(const std::string& file, const std::string& what, const std::function<QImage()>& draw);

}  // namespace zephra::shell
