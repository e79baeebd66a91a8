// Draws the program's nine images into the directory given as the only
// argument. Run by hand (target sv_draw_pixmaps) when a picture changes; the
// PNG files it writes are committed beside it.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cmath>
#include <cstdio>

namespace {

QImage icon(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A QImage made from a size alone has uninitialised pixels, so the fill must come before
    // painting; what the icons leave undrawn stays transparent.
    image.fill(Qt::transparent);
    return image;
}

// The painter stays active on the image until it is destroyed. Callers declare the image before
// the painter, so the painter goes first and its device is still there.
void begin(QPainter &p, QImage &image)
{
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
}

const QColor ink(40, 44, 52);
const QColor accent(155, 55, 0);

QImage playIcon()
{
    QImage image = icon(35, 35);
    QPainter p;
    begin(p, image);
    QPainterPath path;
    path.moveTo(10, 6);
    path.lineTo(29, 17.5);
    path.lineTo(10, 29);
    path.closeSubpath();
    // fillPath takes its own brush and draws no outline. The painter's brush is still unset, so
    // the drawPath below only strokes.
    p.fillPath(path, QColor(30, 140, 60));
    p.setPen(QPen(ink, 1.5));
    p.drawPath(path);
    return image;
}

QImage pauseIcon()
{
    QImage image = icon(35, 35);
    QPainter p;
    begin(p, image);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(QColor(220, 150, 20));
    // The bars span x 8 to 15 and 20 to 27, symmetric about 17.5, the middle of the 35 pixel
    // width.
    p.drawRoundedRect(QRectF(8, 6, 7, 23), 2, 2);
    p.drawRoundedRect(QRectF(20, 6, 7, 23), 2, 2);
    return image;
}

QImage stopIcon()
{
    QImage image = icon(35, 35);
    QPainter p;
    begin(p, image);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(QColor(190, 40, 40));
    p.drawRoundedRect(QRectF(8, 8, 19, 19), 3, 3);
    return image;
}

QImage resetIcon()
{
    QImage image = icon(35, 35);
    QPainter p;
    begin(p, image);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(QColor(60, 100, 190));
    // The bar ends at x 11 and the triangle's tip is at 13, which leaves a gap; together they span
    // 7 to 28, centred on 17.5.
    p.drawRect(QRectF(7, 8, 4, 19));
    QPainterPath path;
    path.moveTo(28, 8);
    path.lineTo(13, 17.5);
    path.lineTo(28, 27);
    path.closeSubpath();
    p.drawPath(path);
    return image;
}

QImage configIcon()
{
    QImage image = icon(35, 38);
    QPainter p;
    begin(p, image);
    const QPointF centre(17.5, 19);
    QPainterPath gear;
    const int teeth = 8;
    // Sixteen corners, 22.5 degrees apart, alternate between radius 15 and 11.5. Corner 0 lies at
    // (32.5, 19), corner 1 at about (28.1, 23.4).
    for (int i = 0; i < teeth * 2; ++i) {
        const double a = M_PI * i / teeth;
        const double r = (i % 2 == 0) ? 15.0 : 11.5;
        const QPointF q(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            gear.moveTo(q);
        else
            gear.lineTo(q);
    }
    gear.closeSubpath();
    gear.addEllipse(centre, 5, 5);
    // Points inside the small circle are enclosed by both outlines, an even count, so the hub
    // stays an unpainted hole.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(QPen(ink, 1.2));
    p.setBrush(accent);
    p.drawPath(gear);
    return image;
}

QImage cpuLight(const QColor &colour)
{
    QImage image = icon(35, 35);
    QPainter p;
    begin(p, image);
    // The glow is centred up and left of the disc's own centre (17.5, 17.5), which puts the
    // highlight off-centre. Beyond radius 14 the gradient keeps its last colour, so the far rim is
    // plain.
    QRadialGradient glow(QPointF(14, 14), 14);
    glow.setColorAt(0, colour.lighter(170));
    glow.setColorAt(1, colour);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(glow);
    p.drawEllipse(QPointF(17.5, 17.5), 12, 12);
    return image;
}

// A logo for the about box: a small score of our own, a trajectory with its
// cursor, a curve and a few triggers on a dark workspace.
QImage logo(int width, int height, const QColor &curve, bool circle)
{
    // This format has no alpha channel: the logo is opaque, unlike the icons, and so doesn't use
    // icon().
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(12, 14, 20));
    QPainter p;
    begin(p, image);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    for (int x = 10; x < width; x += 20)
        p.drawLine(x, 0, x, height);
    for (int y = 10; y < height; y += 20)
        p.drawLine(0, y, width, y);
    p.setPen(QPen(QColor(220, 40, 40), 2));
    if (circle)
        p.drawEllipse(QPointF(width / 2.0, 70), 45, 45);
    else
        p.drawLine(QPointF(15, 70), QPointF(width - 15, 70));
    p.setPen(QPen(QColor(60, 120, 255), 3));
    // The cursor sits on the trajectory: at the circle's rightmost point, or halfway along the
    // line. The 45 must match the radius above.
    const QPointF cursor = circle ? QPointF(width / 2.0 + 45, 70) : QPointF(width / 2.0, 70);
    p.drawLine(cursor + QPointF(0, -18), cursor + QPointF(0, 18));
    QPainterPath wave;
    wave.moveTo(15, 150);
    // A sine damped by distance: y grows downwards, so the minus sign makes the first hump rise.
    // For width 156 the last x is 141, where the amplitude has shrunk from 25 to about 11.
    for (int x = 15; x <= width - 15; ++x)
        wave.lineTo(x, 150 - 25 * std::sin((x - 15) / 12.0) * std::exp(-(x - 15) / 160.0));
    p.setPen(QPen(curve, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 240, 240));
    for (int i = 0; i < 4; ++i) {
        // Dividing by 3.0 spreads four centres evenly from x 25 to width - 25: for width 156 they
        // are 25, 60.3, 95.7 and 131.
        const QPointF c(25 + i * (width - 50) / 3.0, 188);
        QPainterPath diamond;
        diamond.moveTo(c + QPointF(0, -6));
        diamond.lineTo(c + QPointF(6, 0));
        diamond.lineTo(c + QPointF(0, 6));
        diamond.lineTo(c + QPointF(-6, 0));
        diamond.closeSubpath();
        p.drawPath(diamond);
    }
    return image;
}

} // namespace

// No application object is created, as painting shapes on a QImage needs none; drawing text would.
// Returns 2 for wrong usage and 1 when an image can't be saved.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const struct {
        const char *name;
        QImage image;
    } images[] = {
        {"play.png", playIcon()},
        {"pause.png", pauseIcon()},
        {"stop.png", stopIcon()},
        {"reset.png", resetIcon()},
        {"config.png", configIcon()},
        {"cpuOn.png", cpuLight(QColor(230, 40, 30))},
        {"cpuOff.png", cpuLight(QColor(90, 90, 90))},
        {"logoTovel.png", logo(156, 205, QColor(255, 220, 0), false)},
        {"logoUlvo.png", logo(155, 205, QColor(0, 200, 120), true)},
    };
    // Stops at the first failure, leaving the images already saved in place. The directory must
    // exist, since save doesn't create it.
    for (const auto &entry : images) {
        if (!entry.image.save(dir + QLatin1String(entry.name), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", entry.name);
            return 1;
        }
    }
    return 0;
}
