#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TURLLabel;

// The About box: the program's name and version, how to play, the series' home page and the
// credit line. It holds no game logic; the main window creates one per opening.
class TFhelp : public QDialog {
    Q_OBJECT

public:
    explicit TFhelp(QWidget* owner = nullptr);

    static constexpr int kClientWidth = 288;
    static constexpr int kClientHeight = 185;

    // The series' home page; the link shows it and opens it.
    static constexpr const char* kHomePage = "https://potemaru.example.org/";

    QPushButton* OKButton = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Image1 = nullptr;
    TURLLabel* URLLabel1 = nullptr;
};
