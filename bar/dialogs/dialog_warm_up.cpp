// The setup windows' first-open costs, paid once while the bar is idle.
#include "dialogs/dialog_warm_up.h"

#include "platform/spinner_control.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace qxbar {

namespace {

// Long enough for the bar's first paint and placing to be done; a click before then is served
// first, as the warm-up waits for an empty event queue as well.
constexpr int kDelayMs = 300;

void warmUp() {
    QWidget form(nullptr, Qt::Dialog);
    form.setAttribute(Qt::WA_DontShowOnScreen);
    auto* layout = new QVBoxLayout(&form);
    auto* group = new QGroupBox(QStringLiteral(" Button "), &form);
    auto* inGroup = new QVBoxLayout(group);
    inGroup->addWidget(new QLabel(QStringLiteral("&Name: 0123456789"), group));
    inGroup->addWidget(new QLineEdit(QStringLiteral("Text ~/.ini"), group));
    inGroup->addWidget(new QPushButton(QStringLiteral("&OK"), group));
    inGroup->addWidget(new QRadioButton(QStringLiteral("&Normal"), group));
    inGroup->addWidget(new QCheckBox(QStringLiteral("&Check"), group));
    inGroup->addWidget(new SpinnerControl(group));
    layout->addWidget(group);
    auto* list = new QListWidget(&form);
    list->addItems({QStringLiteral("Left Button"), QStringLiteral("Not Shifted")});
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto* combo = new QComboBox(&form);
    combo->addItems({QStringLiteral("Top"), QStringLiteral("Bottom")});
    layout->addWidget(combo);
    form.adjustSize();
    QImage picture(form.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    form.render(&painter);
}

} // namespace

void WarmUpDialogsLater() {
    static bool scheduled = false;
    if (scheduled || !QCoreApplication::instance())
        return;
    scheduled = true;
    QTimer::singleShot(kDelayMs, QCoreApplication::instance(), [] {
        // Then at the first moment the loop would sleep: nothing of the bar's is waiting.
        auto* dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher)
            return warmUp();
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                       dispatcher, [connection] {
                                           QObject::disconnect(*connection);
                                           warmUp();
                                       });
    });
}

} // namespace qxbar
