// Grabs the whole X screen into a PNG file and prints, for each rectangle
// given after the file name (x y width height, screen pixels), the number of
// distinct colours inside it (enough to tell a drawn page from a blank one)
// and a hash of its pixels (to tell whether it changed between two grabs).
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2 || (argc - 2) % 4 != 0) {
        std::fprintf(stderr, "usage: svgrab OUT.png [x y width height]...\n");
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1;
    const QImage image = screen->grabWindow(0).toImage();
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[1]), "PNG"))
        return 1;
    for (int k = 2; k + 3 < argc; k += 4) {
        const QRect rect(std::atoi(argv[k]), std::atoi(argv[k + 1]), std::atoi(argv[k + 2]),
                         std::atoi(argv[k + 3]));
        QSet<QRgb> colours;
        size_t hash = 0;
        const QRect inside = rect.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                colours.insert(image.pixel(x, y));
                hash = hash * 1000003u ^ image.pixel(x, y);
            }
        }
        std::printf("%lld %zx\n", static_cast<long long>(colours.size()), hash);
    }
    return 0;
}
