#pragma once

#include <QWidget>

class FindingListModel;
class FindingRowDelegate;
class FullScanReport;
class Panel;
class QHBoxLayout;
class QLabel;
class QListView;
class QPushButton;
class ScanResultsVM;

// Runs the full scan on request and shows its report: the health grade, a summary and the
// findings grouped by category, each with the button of the screen that deals with it. Nothing
// runs until the user asks. The state and the scan are the view model's; the findings are one
// list drawn by one row delegate.
class ScanResultsView : public QWidget
{
    Q_OBJECT

public:
    // Takes `viewModel` over.
    explicit ScanResultsView(ScanResultsVM *viewModel, QWidget *parent = nullptr);

    ScanResultsVM *viewModel() const { return m_viewModel; }
    FindingListModel *findingModel() const { return m_model; }
    QListView *findingList() const { return m_list; }

    // The banner's lines for a report.
    static QString headline(const FullScanReport &report);
    static QString countLine(const FullScanReport &report);
    static QString reclaimLine(const FullScanReport &report); // empty when nothing can be reclaimed

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildIdle();
    QWidget *buildScanning();
    QWidget *buildResults();
    QWidget *buildSummaryBanner();
    QListView *buildFindingList();
    void startScan();
    void refresh();
    void showReport(const FullScanReport &report);
    void fitListHeight();
    void act(const QModelIndex &index);

    ScanResultsVM *m_viewModel = nullptr;
    FindingListModel *m_model = nullptr;
    FindingRowDelegate *m_delegate = nullptr;
    QLabel *m_subtitle = nullptr;
    QPushButton *m_scanButton = nullptr;
    QWidget *m_idle = nullptr;
    QWidget *m_scanning = nullptr;
    QWidget *m_results = nullptr;
    Panel *m_badge = nullptr;
    QLabel *m_grade = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_countLine = nullptr;
    QLabel *m_reclaimLine = nullptr;
    QListView *m_list = nullptr;
};
