/*
 * Banners enter at the front and leave at the back, so the longest waiting one shows first.
 */
#include "game/slot/BannerQueue.h"

bool BannerQueue::addMsg(Banner banner) {
    list_.push_front(std::move(banner));
    return list_.size() == 1;
}

bool BannerQueue::MsgProcess() {
    if (!list_.empty()) list_.pop_back();
    return !list_.empty();
}
