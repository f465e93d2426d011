#include "ui/art.h"

#include <QIconEngine>
#include <QSvgRenderer>
#include <QtMath>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

static void InitArtResources() {
    Q_INIT_RESOURCE(ui_art);
}

namespace vl {

namespace {

QSvgRenderer* Renderer(const char* name) {
    static std::map<std::string, std::unique_ptr<QSvgRenderer>> cache;
    auto& r = cache[name];
    if (!r) r = std::make_unique<QSvgRenderer>(ArtPath(name));
    return r.get();
}

// An icon made only when it is first drawn or measured: the toolbar and menu actions of a
// window are made at start, and most of their pictures are not seen before later.
class LazyIconEngine final : public QIconEngine {
  public:
    LazyIconEngine(std::function<QIcon()> make, QString key)
        : make_(std::move(make)), key_(std::move(key)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return Icon().isNull(); }
    QString key() const override { return key_; }
    QIconEngine* clone() const override {
        auto* copy = new LazyIconEngine(make_, key_);
        copy->icon_ = icon_;
        return copy;
    }

  private:
    const QIcon& Icon() {
        if (!icon_) icon_ = make_();
        return *icon_;
    }

    std::function<QIcon()> make_;
    QString key_;
    std::optional<QIcon> icon_;
};

}  // namespace

QIcon LazyIcon(std::function<QIcon()> make, const QString& key) {
    return QIcon(new LazyIconEngine(std::move(make), key));
}

void InitArt() {
    static bool done = false;
    if (done) return;
    done = true;
    InitArtResources();
}

QString ArtPath(const char* name) {
    return QStringLiteral(":/art/%1.svg").arg(QLatin1String(name));
}

QIcon ArtIcon(const char* name) {
    InitArt();
    // One shared icon per picture: the app icon alone is asked for by every window and dialog,
    // and each separate icon would read and draw its drawing again. Kept to the end of the
    // process (never destroyed), as pixmaps must not outlive the application object.
    static auto* cache = new std::map<std::string, QIcon>;
    auto it = cache->find(name);
    if (it == cache->end())
        it = cache
                 ->emplace(name, LazyIcon([path = ArtPath(name)] { return QIcon(path); },
                                          QStringLiteral("vl_lazy_art")))
                 .first;
    return it->second;
}

void PaintArt(QPainter& painter, const char* name, const QRectF& target) {
    InitArt();
    // Pictures are drawn from pixmaps made once per size at the device's pixel ratio; a
    // rotated or scaled painter gets the vector drawing itself.
    const QTransform& m = painter.worldTransform();
    const bool plain = m.type() <= QTransform::TxTranslate && target.width() >= 1 &&
                       target.height() >= 1 && target.width() <= 2048 && target.height() <= 2048;
    if (plain && painter.device()) {
        const qreal dpr = painter.device()->devicePixelRatioF();
        const QSize size(qCeil(target.width()), qCeil(target.height()));
        painter.drawPixmap(target, ArtPixmap(name, size, dpr),
                           QRectF(QPointF(0, 0), target.size() * dpr));
        return;
    }
    QSvgRenderer* r = Renderer(name);
    if (r->isValid()) r->render(&painter, target);
}

QPixmap ArtPixmap(const char* name, QSize size, qreal dpr) {
    InitArt();
    static std::map<std::tuple<std::string, int, int, int>, QPixmap> cache;
    const auto key =
        std::make_tuple(std::string(name), size.width(), size.height(), int(dpr * 100));
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer* r = Renderer(name);
        if (r->isValid()) r->render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    // Kept small: sizes come from the layout, and a window being resized asks for many.
    if (cache.size() > 400) cache.clear();
    cache.emplace(key, pm);
    return pm;
}

QSize ArtSize(const char* name) {
    InitArt();
    return Renderer(name)->defaultSize();
}

const char* ControlPictureName(int index) {
    static constexpr std::array<const char*, 11> kNames = {
        "ctrl_new_question", "ctrl_stop",          "ctrl_evaluate",    "ctrl_play_question",
        "ctrl_play_answer",  "ctrl_play_a",        "ctrl_play_b",      "ctrl_begin_clap",
        "ctrl_repeat_clap",  "ctrl_play_original", "ctrl_play_changed"};
    return index >= 0 && index < int(kNames.size()) ? kNames[size_t(index)] : kNames[0];
}

const char* InfoIconName(int icon) {
    static constexpr std::array<const char*, 7> kNames = {
        nullptr,      "info_correct", "info_good",  "info_partly",
        "info_wrong", "info_other",   "info_listen"};
    return icon >= 1 && icon <= 6 ? kNames[size_t(icon)] : nullptr;
}

const char* ExerciseMenuPicture(int exercise) {
    switch (exercise) {
        case 1:
            return "menu_chord";
        case 2:
            return "menu_interval";
        case 3:
            return "menu_compare";
        case 4:
        case 5:
        case 6:
        case 11:
            return "menu_rhythm";
        default:
            return "menu_reserved";
    }
}

const char* ExerciseActionPicture(int exercise) {
    switch (exercise) {
        case 0:
            return "act_overview";
        case 1:
            return "act_ex_chord";
        case 2:
            return "act_ex_interval";
        case 3:
            return "act_ex_compare";
        case 4:
        case 5:
        case 6:
        case 11:
            return "act_ex_rhythm";
        default:
            return "act_ex_reserved";
    }
}

}  // namespace vl
