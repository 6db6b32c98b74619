// Who a run works as. Root in a shop folder that belongs to another user works as that
// user: whatever someone who may write into the folder puts there, root's run can then do
// no more than the folder's owner could.
#pragma once

namespace boutique {

// When the effective user is root and the folder dossier belongs to another user, gives
// up root for good: no supplementary groups, the folder's group, the owner's user id.
// Returns 0 (also when there is nothing to give up), or the errno of the failure: the
// run must then end before it opens any data file.
int travailler_comme_proprietaire(const char* dossier);

}  // namespace boutique
